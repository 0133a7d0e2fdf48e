// ControlBarObject: window.external.ControlBar, the control bar's buttons: history, printing,
// the left panel and the search pane, reading aloud and the book's links.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/config/book_config.h"
#include "core/objects/bookmarks.h"
#include "core/objects/script_names.h"

namespace quillet::objects {

// The book's settings the object reports and follows, read once at start. All false and empty in
// a program without a book.
struct ControlBarSettings {
  bool back = false, forward = false, left_panel = false, search = false, print = false, text_to_speech = false,
       homepage = false, reviews = false, contact = false, quillet = false;
  std::string homepage_url, contact_url, reviews_url, quillet_url;
  bool contents_bar_disabled = true;
  bool search_bar_only = false;
};

ControlBarSettings ControlBarSettingsFrom(const config::BookConfig& book);

// What a page offers to be read aloud: its selection's text and its body's rendered text.
struct PageText {
  std::string selection;
  std::string body;
};

// The page the main pane shows.
struct ShownPage {
  std::string location;
  std::string title;
};

// Where the control-bar page asks the bookmarks menu to open: a button's rectangle in the page's
// CSS pixels.
struct MenuAnchor {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// What the reader chose in the bookmarks menu.
struct BookmarkChoice {
  enum class Kind { AddShown, RemoveShown, Open, Remove } kind = Kind::Open;
  int32_t index = 0;  // for Open and Remove
};

// What the bookmarks menu offers: the list, and whether the page shown is in it (its place) or
// may be added.
struct BookmarksMenuModel {
  std::vector<Bookmark> bookmarks;
  std::optional<int32_t> shown_index;
  // Empty when the page shown may be added; else why not (no page of the book, a full list).
  std::string add_refusal;
};

// The window operations the object combines. Pane and panel operations act at once and call the
// control-bar page's callbacks; nothing here may wait for a page.
class ControlBarWindow {
 public:
  virtual ~ControlBarWindow() = default;
  virtual void OpenLeftPanel() = 0;   // then onLeftPanelOpen()
  virtual void CloseLeftPanel() = 0;  // then onLeftPanelClose()
  virtual void SelectSearchPane() = 0;
  virtual void SelectContentsPane() = 0;
  virtual void NotifySearchOpen() = 0;
  virtual void NotifySearchClose() = 0;
  virtual bool LeftPanelShown() const = 0;
  virtual bool SearchPaneVisible() const = 0;
  // An error when the main pane has no page in that direction.
  virtual Status GoBack() = 0;
  virtual Status GoForward() = 0;
  // Starts the print dialog of the main page once the calling page's call has been answered.
  virtual Status PrintMainPage() = 0;
  // Reads the main page's text once the calling page's call has been answered, and hands it to
  // `done`; nothing is handed when the main pane shows no HTML document with a body.
  virtual void ReadMainPageText(std::function<void(PageText)> done) = 0;
  // The bookmark and search-focus operations below have nothing to act on in a window without a
  // main pane or a search pane; such a window keeps these answers.
  // The main pane's page; nullopt while it shows none.
  virtual std::optional<ShownPage> MainPage() const { return std::nullopt; }
  // Opens a page of the book in the main pane.
  virtual Status OpenInMainPane(const std::string& location) {
    return make_error(ErrorCode::Unsupported, "This window has no main pane", location);
  }
  // Gives the search pane the keyboard (its page then focuses its query field).
  virtual void FocusSearchPane() {}
  // Opens the bookmarks menu below `anchor` of the control-bar pane once the calling page's call
  // has been answered, and calls `chosen` with the reader's choice (never when the menu is
  // dismissed); the window tells the reader when carrying it out failed.
  virtual void ShowBookmarksMenu(const MenuAnchor& anchor, BookmarksMenuModel model,
                                 std::function<Status(BookmarkChoice)> chosen) {
    (void)anchor, (void)model, (void)chosen;
  }
};

// A speech service connection: Speak queues a text and returns at once; Cancel drops what is
// being read and everything queued.
class SpeechVoice {
 public:
  virtual ~SpeechVoice() = default;
  virtual void Speak(const std::string& text) = 0;
  virtual void Cancel() = 0;
};

// The one voice of the process, shared by every control bar object. It is made when a control bar
// object of a book that allows speech first needs it (SAPIAvailable or Play); when that fails, the
// next object tries again.
class VoiceSlot {
 public:
  using Factory = std::function<std::unique_ptr<SpeechVoice>()>;
  explicit VoiceSlot(Factory factory) : m_factory(std::move(factory)) {}

  SpeechVoice* EnsureVoice();
  SpeechVoice* Voice() const { return m_voice.get(); }

 private:
  Factory m_factory;
  std::unique_ptr<SpeechVoice> m_voice;
};

// The menu for the page `shown` (nullopt when the main pane shows none).
BookmarksMenuModel MakeBookmarksMenu(const Bookmarks& bookmarks, const std::optional<ShownPage>& shown);
// Carries out the reader's choice in the menu.
Status ApplyBookmarkChoice(Bookmarks& bookmarks, ControlBarWindow& window, const BookmarkChoice& choice);

// The text Play reads: the selection when it has any, else the body's rendered text.
const std::string& TextToRead(const PageText& page);

class ControlBarObject : public ScriptObject {
 public:
  using RunFileFn = std::function<void(const std::string&)>;

  // `window` is nullptr in a program without a book window (the test browser): its members then
  // fail. `voices` may be nullptr where there is no speech service at all. The window and the
  // slot must outlive the object. `bookmarks` is nullptr where there is no book to keep them for:
  // the bookmark members then fail.
  ControlBarObject(ControlBarSettings settings, ControlBarWindow* window, VoiceSlot* voices, RunFileFn run_file,
                   std::shared_ptr<Bookmarks> bookmarks = nullptr);

  std::string_view ClassName() const override { return "ControlBarAutoObj"; }
  std::span<const MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const MemberInfo> MemberTable();

  Status TextToSpeechPlay();
  Status HomepageExec();
  Status ReviewsExec();
  Status ContactExec();
  Status QuilletExec();
  Status BackExec();
  Status ForwardExec();
  Status SearchOpen();
  Status PrintExec();
  Status SearchClose();
  Result<bool> BackVisible() { return m_settings.back; }
  Result<bool> ForwardVisible() { return m_settings.forward; }
  Result<bool> LeftPanelVisible() { return m_settings.left_panel; }
  Result<bool> SearchVisible() { return m_settings.search; }
  Result<bool> PrintVisible() { return m_settings.print; }
  Result<bool> TextToSpeechVisible() { return m_settings.text_to_speech; }
  Result<bool> HomepageVisible() { return m_settings.homepage; }
  Result<bool> ReviewsVisible() { return m_settings.reviews; }
  Result<bool> ContactVisible() { return m_settings.contact; }
  Result<bool> QuilletVisible() { return m_settings.quillet; }
  Status LeftPanelOpen();
  Status LeftPanelClose();
  Result<bool> SAPIAvailable();
  Status TextToSpeechStop();
  Result<bool> LeftPanelIsOpen();
  Result<bool> SearchIsOpen();

  // The reader's bookmarks of this book, in the order they were made.
  Result<int32_t> BookmarkCount();
  // Title and address of bookmark idx; "" when idx is out of range.
  Result<std::string> BookmarkTitle(int32_t idx);
  Result<std::string> BookmarkLocation(int32_t idx);
  // The place of the main pane's page in the list; -1 when it is not bookmarked.
  Result<int32_t> BookmarkShownIndex();
  // Bookmarks the main pane's page (a page already marked keeps its place) and returns its place.
  // An error when the page is no page of the book or the list is full.
  Result<int32_t> BookmarkAdd();
  Status BookmarkRemove(int32_t idx);
  Status BookmarkOpen(int32_t idx);
  // Opens the bookmarks menu below the given rectangle of the control-bar page.
  Status BookmarksMenu(int32_t left, int32_t top, int32_t width, int32_t height);
  // Gives the search pane the keyboard, for a bar that opens it with SearchOpen.
  Status SearchFocus();

 private:
  Result<ControlBarWindow*> Window();
  // The process's voice when this book allows speech, made on this object's first need of it.
  SpeechVoice* SpeechVoiceIfAny();
  Result<Bookmarks*> BookmarkList();

  ControlBarSettings m_settings;
  ControlBarWindow* m_window;
  VoiceSlot* m_voices;
  RunFileFn m_run_file;
  std::shared_ptr<Bookmarks> m_bookmarks;
  bool m_voice_tried = false;  // this object asked the slot for a voice once
};

}  // namespace quillet::objects
