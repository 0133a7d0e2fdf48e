// The ControlBar script object: the panel step lists, history, printing, speech and links.
#include "core/objects/control_bar_object.h"

#include "core/protocol/archive_url.h"
#include "core/viewer/stored_page.h"

namespace quillet::objects {
namespace {

using T = ControlBarObject;
constexpr MemberKind kMethod = MemberKind::Method;
constexpr MemberKind kGet = MemberKind::Get;

// Each row ties a script name and a number to a member function. No number is used twice, and they
// don't follow the order of the rows: 210 stands between 220 and 221. The Get rows are members
// without arguments that return a value; BookmarkAdd returns one too but is a Method, as it
// changes the list.
constexpr MemberInfo kMembers[] = {
    Member<&T::TextToSpeechPlay>("TextToSpeechPlay", 201, kMethod),
    Member<&T::HomepageExec>("HomepageExec", 202, kMethod),
    Member<&T::ReviewsExec>("ReviewsExec", 203, kMethod),
    Member<&T::ContactExec>("ContactExec", 204, kMethod),
    Member<&T::QuilletExec>("QuilletExec", 214, kMethod),
    Member<&T::BackExec>("BackExec", 215, kMethod),
    Member<&T::ForwardExec>("ForwardExec", 216, kMethod),
    Member<&T::SearchOpen>("SearchOpen", 217, kMethod),
    Member<&T::PrintExec>("PrintExec", 218, kMethod),
    Member<&T::SearchClose>("SearchClose", 219, kMethod),
    Member<&T::BackVisible>("BackVisible", 220, kGet),
    Member<&T::ForwardVisible>("ForwardVisible", 210, kGet),
    Member<&T::LeftPanelVisible>("LeftPanelVisible", 221, kGet),
    Member<&T::SearchVisible>("SearchVisible", 222, kGet),
    Member<&T::PrintVisible>("PrintVisible", 223, kGet),
    Member<&T::TextToSpeechVisible>("TextToSpeechVisible", 224, kGet),
    Member<&T::HomepageVisible>("HomepageVisible", 225, kGet),
    Member<&T::ReviewsVisible>("ReviewsVisible", 226, kGet),
    Member<&T::ContactVisible>("ContactVisible", 227, kGet),
    Member<&T::QuilletVisible>("QuilletVisible", 228, kGet),
    Member<&T::LeftPanelOpen>("LeftPanelOpen", 205, kMethod),
    Member<&T::LeftPanelClose>("LeftPanelClose", 206, kMethod),
    Member<&T::SAPIAvailable>("SAPIAvailable", 207, kGet),
    Member<&T::TextToSpeechStop>("TextToSpeechStop", 208, kMethod),
    Member<&T::LeftPanelIsOpen>("LeftPanelIsOpen", 209, kGet),
    Member<&T::SearchIsOpen>("SearchIsOpen", 211, kGet),
    Member<&T::BookmarkCount>("BookmarkCount", 230, kGet),
    Member<&T::BookmarkTitle>("BookmarkTitle", 231, kMethod),
    Member<&T::BookmarkLocation>("BookmarkLocation", 232, kMethod),
    Member<&T::BookmarkShownIndex>("BookmarkShownIndex", 233, kGet),
    Member<&T::BookmarkAdd>("BookmarkAdd", 234, kMethod),
    Member<&T::BookmarkRemove>("BookmarkRemove", 235, kMethod),
    Member<&T::BookmarkOpen>("BookmarkOpen", 236, kMethod),
    Member<&T::BookmarksMenu>("BookmarksMenu", 237, kMethod),
    Member<&T::SearchFocus>("SearchFocus", 238, kMethod),
};

}  // namespace

ControlBarSettings ControlBarSettingsFrom(const config::BookConfig& book) {
  const config::ControlBarConfig& bar = book.control_bar;
  ControlBarSettings s;
  s.back = bar.back;
  s.forward = bar.forward;
  s.left_panel = bar.contents;
  s.search = bar.search;
  s.print = bar.print;
  s.text_to_speech = bar.text_to_speech;
  s.homepage = bar.homepage;
  s.reviews = bar.reviews;
  s.contact = bar.contact;
  s.quillet = bar.quillet;
  s.homepage_url = book.common.homepage;
  s.contact_url = book.common.contact;
  s.reviews_url = book.common.reviews;
  s.quillet_url = book.common.quillet_homepage;
  // The sense is turned round here: the book says enabled, the settings say disabled. The field
  // starts as true, so without a book the steps that open and close panes do nothing.
  s.contents_bar_disabled = !book.contents_bar.enabled;
  s.search_bar_only = book.contents_bar.search_bar_only;
  return s;
}

// A factory that returns null leaves the slot empty, so the next call runs it again; once a voice
// exists, it is kept and the factory isn't called any more.
SpeechVoice* VoiceSlot::EnsureVoice() {
  if (!m_voice && m_factory) m_voice = m_factory();
  return m_voice.get();
}

// The result refers into `page`, so the caller must keep `page` alive while using it. Only
// emptiness is tested: a selection of one blank is still chosen over the body.
const std::string& TextToRead(const PageText& page) { return page.selection.empty() ? page.body : page.selection; }

ControlBarObject::ControlBarObject(ControlBarSettings settings, ControlBarWindow* window, VoiceSlot* voices,
                                   RunFileFn run_file, std::shared_ptr<Bookmarks> bookmarks)
    : m_settings(std::move(settings)),
      m_window(window),
      m_voices(voices),
      m_run_file(std::move(run_file)),
      m_bookmarks(std::move(bookmarks)) {}

std::span<const MemberInfo> ControlBarObject::MemberTable() { return kMembers; }

// Each object tries once, when its page first asks for speech, so a book that never reads aloud
// never loads the speech library nor connects to the service.
SpeechVoice* ControlBarObject::SpeechVoiceIfAny() {
  // This test comes before the flag is set and the slot is asked, so a book that doesn't allow
  // speech never runs the factory.
  if (!m_settings.text_to_speech || !m_voices) return nullptr;
  if (!m_voice_tried) {
    // Set before the attempt, so a failed one counts as well and this object doesn't repeat it at
    // every call.
    m_voice_tried = true;
    m_voices->EnsureVoice();
  }
  // Read from the slot rather than remembered here: when this object's own attempt failed, it
  // still gets a voice that another object has made since.
  return m_voices->Voice();
}

// The members that need the window begin with this check, so in a program without one they return
// this error instead of using a null pointer.
Result<ControlBarWindow*> ControlBarObject::Window() {
  if (!m_window) return make_error(ErrorCode::Unsupported, "This program has no book window");
  return m_window;
}

// The page's text is read after this call has been answered (the calling page and the main page
// share one blocked web process until then), so the voice is told only then. The slot outlives
// every object, so the reply may arrive after this object is gone.
Status ControlBarObject::TextToSpeechPlay() {
  auto window = Window();
  if (!window) return window.error();
  if (!SpeechVoiceIfAny()) return {};
  VoiceSlot* voices = m_voices;
  (*window)->ReadMainPageText([voices](PageText page) {
    // The voice is looked up again when the text arrives; the lambda holds only the slot, not
    // `this` or a voice pointer.
    SpeechVoice* voice = voices->Voice();
    if (!voice) return;
    // Speak queues, so without this the new text would wait behind the old one. It comes before
    // the test for an empty text, so Play on a page with nothing to read still ends the earlier
    // reading.
    voice->Cancel();
    const std::string& text = TextToRead(page);
    if (!text.empty()) voice->Speak(text);
  });
  return {};
}

Status ControlBarObject::TextToSpeechStop() {
  // Asks for the existing voice only: stopping never makes one, and with none there is nothing to
  // stop.
  if (m_voices && m_voices->Voice()) m_voices->Voice()->Cancel();
  return {};
}

// True means a voice is really there, not just that the book allows speech. The question itself
// may therefore make the voice.
Result<bool> ControlBarObject::SAPIAvailable() { return SpeechVoiceIfAny() != nullptr; }

// The link members need no window. They hand over the address as the book gives it and return
// success whatever comes of it, as `m_run_file` returns nothing.
Status ControlBarObject::HomepageExec() {
  m_run_file(m_settings.homepage_url);
  return {};
}

Status ControlBarObject::ReviewsExec() {
  m_run_file(m_settings.reviews_url);
  return {};
}

Status ControlBarObject::ContactExec() {
  m_run_file(m_settings.contact_url);
  return {};
}

Status ControlBarObject::QuilletExec() {
  // The one link with a fallback: a book that names no address gets the built-in one.
  m_run_file(m_settings.quillet_url.empty() ? std::string(config::kVendorHomepage) : m_settings.quillet_url);
  return {};
}

// The `back` setting isn't consulted here; it is only reported through BackVisible, and the page
// decides what to do with it. The same holds for ForwardExec and PrintExec with their settings.
Status ControlBarObject::BackExec() {
  auto window = Window();
  if (!window) return window.error();
  return (*window)->GoBack();
}

Status ControlBarObject::ForwardExec() {
  auto window = Window();
  if (!window) return window.error();
  return (*window)->GoForward();
}

Status ControlBarObject::PrintExec() {
  auto window = Window();
  if (!window) return window.error();
  return (*window)->PrintMainPage();
}

Status ControlBarObject::SearchOpen() {
  auto window = Window();
  if (!window) return window.error();
  ControlBarWindow& w = **window;
  // A book without a contents bar makes this a successful no-op, with no notice to the page. The
  // window check comes first, so a program without a window gets an error instead.
  if (m_settings.contents_bar_disabled) return {};
  // The pane is chosen before the panel opens, so the panel appears with the search pane already
  // in it.
  w.SelectSearchPane();
  // OpenLeftPanel also calls the page's callback, so it is skipped when the panel is already
  // showing. The search notice below is sent in both cases.
  if (!w.LeftPanelShown()) w.OpenLeftPanel();
  w.NotifySearchOpen();
  return {};
}

Status ControlBarObject::SearchClose() {
  auto window = Window();
  if (!window) return window.error();
  ControlBarWindow& w = **window;
  if (m_settings.contents_bar_disabled) return {};
  // With a search bar only, there is no contents pane to go back to, so closing the search closes
  // the whole panel. Otherwise the panel stays open and shows the contents.
  if (m_settings.search_bar_only) w.CloseLeftPanel();
  else
    w.SelectContentsPane();
  w.NotifySearchClose();
  return {};
}

Status ControlBarObject::LeftPanelOpen() {
  auto window = Window();
  if (!window) return window.error();
  ControlBarWindow& w = **window;
  if (m_settings.contents_bar_disabled) return {};
  // In such a book the panel holds just the search pane, so opening goes through SearchOpen and
  // the page gets its search notice too.
  if (m_settings.search_bar_only) {
    if (auto opened = SearchOpen(); !opened) return opened;
  } else {
    w.SelectContentsPane();
  }
  w.OpenLeftPanel();
  return {};
}

Status ControlBarObject::LeftPanelClose() {
  auto window = Window();
  if (!window) return window.error();
  ControlBarWindow& w = **window;
  if (m_settings.contents_bar_disabled) return {};
  // SearchClose closes the panel itself in this kind of book, so returning here keeps it from
  // being closed twice.
  if (m_settings.search_bar_only) return SearchClose();
  // An open search is ended first: SearchClose goes back to the contents pane and sends its
  // notice, and only then does the panel close. The page thus hears of the search before the
  // panel.
  if (w.SearchPaneVisible()) {
    if (auto closed = SearchClose(); !closed) return closed;
  }
  w.CloseLeftPanel();
  return {};
}

Result<bool> ControlBarObject::LeftPanelIsOpen() {
  auto window = Window();
  if (!window) return window.error();
  return (*window)->LeftPanelShown();
}

Result<bool> ControlBarObject::SearchIsOpen() {
  auto window = Window();
  if (!window) return window.error();
  // Both must hold: a search pane chosen inside a closed panel doesn't count as open.
  return (*window)->LeftPanelShown() && (*window)->SearchPaneVisible();
}

// Builds a snapshot of the list and of the shown page's standing in it. It changes nothing; the
// choice is carried out later by ApplyBookmarkChoice.
BookmarksMenuModel MakeBookmarksMenu(const Bookmarks& bookmarks, const std::optional<ShownPage>& shown) {
  BookmarksMenuModel model;
  model.bookmarks = bookmarks.List();
  if (shown) {
    for (size_t i = 0; i < model.bookmarks.size(); ++i)
      if (protocol::SameUrl(model.bookmarks[i].location, shown->location)) model.shown_index = static_cast<int32_t>(i);
  }
  // A page already marked needs no refusal, even when the list is full, since it isn't going to be
  // added.
  if (model.shown_index) return model;
  // This reason is tested before the full list, so a page that could never be added doesn't tell
  // the reader to remove a bookmark first.
  if (!shown || !viewer::IsRestorableBookPage(shown->location))
    model.add_refusal = "Only a page of this book can be bookmarked";
  else if (model.bookmarks.size() >= kMaxBookmarks)
    model.add_refusal = "The book has " + std::to_string(kMaxBookmarks) + " bookmarks: remove one to add another";
  return model;
}

// Serves both the menu and BookmarkOpen, so opening a bookmark follows the same checks from either
// side.
Status ApplyBookmarkChoice(Bookmarks& bookmarks, ControlBarWindow& window, const BookmarkChoice& choice) {
  using Kind = BookmarkChoice::Kind;
  switch (choice.kind) {
    case Kind::AddShown: {
      // The main pane is asked again instead of relying on the menu's model, as it may show
      // another page by the time the reader chooses.
      const std::optional<ShownPage> shown = window.MainPage();
      if (!shown) return make_error(ErrorCode::Invalid, "The main pane shows no page");
      auto added = bookmarks.Add(shown->location, shown->title);
      if (!added) return added.error();
      return {};
    }
    case Kind::RemoveShown: {
      const std::optional<ShownPage> shown = window.MainPage();
      // No page shown and a page without a bookmark both end as nullopt and share the error below.
      const std::optional<int32_t> at = shown ? bookmarks.IndexOf(shown->location) : std::nullopt;
      if (!at) return make_error(ErrorCode::Invalid, "The page shown has no bookmark");
      return bookmarks.Remove(*at);
    }
    case Kind::Remove: return bookmarks.Remove(choice.index);
    case Kind::Open: {
      // The list is a copy of its own, so the location passed on below stays valid while the
      // window opens the page.
      const std::vector<Bookmark> list = bookmarks.List();
      // The index comes from a script or from a menu built earlier, so it is checked against the
      // list as it is now.
      if (choice.index < 0 || static_cast<size_t>(choice.index) >= list.size())
        return make_error(ErrorCode::Invalid, "There is no bookmark " + std::to_string(choice.index));
      return window.OpenInMainPane(list[choice.index].location);
    }
  }
  return {};
}

// The pointer is borrowed: it is good for the length of a call, while this object holds its share
// of the list.
Result<Bookmarks*> ControlBarObject::BookmarkList() {
  if (!m_bookmarks) return make_error(ErrorCode::Unsupported, "This program keeps no bookmarks");
  return m_bookmarks.get();
}

Result<int32_t> ControlBarObject::BookmarkCount() {
  auto list = BookmarkList();
  if (!list) return list.error();
  return static_cast<int32_t>((*list)->List().size());
}

Result<std::string> ControlBarObject::BookmarkTitle(int32_t idx) {
  auto list = BookmarkList();
  if (!list) return list.error();
  const std::vector<Bookmark> all = (*list)->List();
  // With three bookmarks, 0 to 2 give a title; -1 and 3 give "". A page can thus loop over the
  // list without handling a script error.
  return idx >= 0 && static_cast<size_t>(idx) < all.size() ? all[idx].title : std::string();
}

Result<std::string> ControlBarObject::BookmarkLocation(int32_t idx) {
  auto list = BookmarkList();
  if (!list) return list.error();
  const std::vector<Bookmark> all = (*list)->List();
  return idx >= 0 && static_cast<size_t>(idx) < all.size() ? all[idx].location : std::string();
}

Result<int32_t> ControlBarObject::BookmarkShownIndex() {
  auto list = BookmarkList();
  if (!list) return list.error();
  auto window = Window();
  if (!window) return window.error();
  const std::optional<ShownPage> shown = (*window)->MainPage();
  // An empty main pane gives the same -1 as a page without a bookmark; only a missing list or
  // window is an error.
  if (!shown) return -1;
  return (*list)->IndexOf(shown->location).value_or(-1);
}

Result<int32_t> ControlBarObject::BookmarkAdd() {
  auto list = BookmarkList();
  if (!list) return list.error();
  auto window = Window();
  if (!window) return window.error();
  const std::optional<ShownPage> shown = (*window)->MainPage();
  if (!shown) return make_error(ErrorCode::Invalid, "The main pane shows no page");
  // Add is called directly, not through ApplyBookmarkChoice, because the script wants the
  // bookmark's place and a Status can't carry it.
  return (*list)->Add(shown->location, shown->title);
}

Status ControlBarObject::BookmarkRemove(int32_t idx) {
  auto list = BookmarkList();
  if (!list) return list.error();
  return (*list)->Remove(idx);
}

Status ControlBarObject::BookmarkOpen(int32_t idx) {
  auto list = BookmarkList();
  if (!list) return list.error();
  auto window = Window();
  if (!window) return window.error();
  // An index out of range is an error here, unlike in BookmarkTitle and BookmarkLocation, which
  // answer "".
  return ApplyBookmarkChoice(**list, **window, {BookmarkChoice::Kind::Open, idx});
}

// The menu opens after this call is answered; the choice may come after this object is gone, so
// it holds the list itself and the window, which outlives every object.
Status ControlBarObject::BookmarksMenu(int32_t left, int32_t top, int32_t width, int32_t height) {
  auto list = BookmarkList();
  if (!list) return list.error();
  auto window = Window();
  if (!window) return window.error();
  ControlBarWindow* w = *window;
  std::shared_ptr<Bookmarks> bookmarks = m_bookmarks;
  // The model is made now, from the page shown at this moment, while the lambda runs only once the
  // reader has chosen.
  w->ShowBookmarksMenu({left, top, width, height}, MakeBookmarksMenu(*bookmarks, w->MainPage()),
                       [bookmarks, w](BookmarkChoice choice) { return ApplyBookmarkChoice(*bookmarks, *w, choice); });
  return {};
}

Status ControlBarObject::SearchFocus() {
  auto window = Window();
  if (!window) return window.error();
  // With the search pane not showing, this succeeds without doing anything, so a bar must call
  // SearchOpen first for the focus to move.
  if (m_settings.contents_bar_disabled || !(*window)->SearchPaneVisible()) return {};
  (*window)->FocusSearchPane();
  return {};
}

}  // namespace quillet::objects
