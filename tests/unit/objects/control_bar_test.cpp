/*
 * Checks which calls the control bar object makes on the window, the voice and the link opener,
 * and in which order. RecordingWindow changes its state while it logs, so a later member call sees
 * what an earlier one did. Speech runs in two stages: Play leaves a callback with the window, and
 * the test answers it afterwards through AnswerRead, which leads to the voice in a slot that
 * several objects can share. Tests that pass no window show which members can do without one.
 */
#include "core/objects/control_bar_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config/book_config.h"
#include "core/scripting/dispatcher.h"

namespace quillet::objects {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Keeps the panel state as the viewer window does and records every operation and page call.
class RecordingWindow : public ControlBarWindow {
 public:
  // Operations and page events share one log, because the tests care about their order relative to
  // each other.
  void OpenLeftPanel() override {
    panel_shown = true;
    log.push_back("onLeftPanelOpen");
  }
  void CloseLeftPanel() override {
    panel_shown = false;
    log.push_back("onLeftPanelClose");
  }
  // Changes only which pane is selected. The selection is independent of panel_shown, so the
  // search pane can be selected inside a closed panel.
  void SelectSearchPane() override {
    search_visible = true;
    log.push_back("select search");
  }
  void SelectContentsPane() override {
    search_visible = false;
    log.push_back("select contents");
  }
  void NotifySearchOpen() override { log.push_back("onSearchOpen"); }
  void NotifySearchClose() override { log.push_back("onSearchClose"); }
  bool LeftPanelShown() const override { return panel_shown; }
  bool SearchPaneVisible() const override { return search_visible; }
  Status GoBack() override {
    log.push_back("back");
    // The call is logged before it fails, so a test can tell a failure reported by the window from
    // a call that never got there.
    if (!can_go) return make_error(ErrorCode::Unsupported, "no page");
    return {};
  }
  Status GoForward() override {
    log.push_back("forward");
    if (!can_go) return make_error(ErrorCode::Unsupported, "no page");
    return {};
  }
  Status PrintMainPage() override {
    log.push_back("print");
    return {};
  }
  // Holds a single request; a second read before the answer would replace the first.
  void ReadMainPageText(std::function<void(PageText)> done) override {
    log.push_back("read page");
    pending_read = std::move(done);
  }

  // The page's answer, as it arrives after the call returned; nullopt for a page without a body.
  void AnswerRead(std::optional<PageText> page) {
    // The member is emptied before the callback runs, so each request is answered at most once and
    // a read started from inside the callback would not be wiped out. The explicit reset is needed
    // because a moved-from std::function has no specified content.
    auto done = std::move(pending_read);
    pending_read = nullptr;
    if (done && page) done(*page);
  }

  bool panel_shown = false;
  bool search_visible = false;
  bool can_go = true;
  std::vector<std::string> log;
  std::function<void(PageText)> pending_read;
};

// Holds only a reference to the log, so the log has to outlive the voice.
class RecordingVoice : public SpeechVoice {
 public:
  explicit RecordingVoice(std::vector<std::string>& log) : m_log(log) {}
  void Speak(const std::string& text) override { m_log.push_back("speak " + text); }
  void Cancel() override { m_log.push_back("cancel"); }

 private:
  std::vector<std::string>& m_log;
};

// A default ControlBarSettings has the contents bar disabled, which turns the panel members into
// no-ops, so every panel test has to switch it on first.
ControlBarSettings PanelSettings(bool search_bar_only) {
  ControlBarSettings s;
  s.contents_bar_disabled = false;
  s.search_bar_only = search_bar_only;
  return s;
}

// The step lists of the four panel members: each row starts from a panel state, runs members in
// order and expects the window operations and page calls in that order.
TEST(ControlBarTest, PanelStepListsCallTheWindowAndThePageInOrder) {
  struct Case {
    const char* name;
    bool search_bar_only;
    bool panel_shown, search_visible;
    // Pointers to members without arguments, run one after the other on the same object and
    // window.
    std::vector<Status (ControlBarObject::*)()> calls;
    std::vector<std::string> expected;
    // With the search bar only, SearchClose closes the panel without selecting the contents pane.
    // The search pane then stays selected, and search_open_after is false just because the panel
    // is hidden.
    bool panel_after, search_open_after;
  };
  using T = ControlBarObject;
  // clang-format off
  const Case cases[] = {
      {"SearchOpen on a closed panel", false, false, false, {&T::SearchOpen},
       {"select search", "onLeftPanelOpen", "onSearchOpen"}, true, true},
      {"SearchOpen on an open panel does not reopen it", false, true, false, {&T::SearchOpen},
       {"select search", "onSearchOpen"}, true, true},
      {"SearchClose keeps the panel open on the contents pane", false, true, true, {&T::SearchClose},
       {"select contents", "onSearchClose"}, true, false},
      {"SearchClose with the search bar only closes the panel", true, true, true, {&T::SearchClose},
       {"onLeftPanelClose", "onSearchClose"}, false, false},
      {"LeftPanelClose from the search pane closes the search first", false, true, true, {&T::LeftPanelClose},
       {"select contents", "onSearchClose", "onLeftPanelClose"}, false, false},
      {"LeftPanelClose from the contents pane", false, true, false, {&T::LeftPanelClose}, {"onLeftPanelClose"},
       false, false},
      {"LeftPanelOpen after LeftPanelClose shows the contents", false, true, true,
       {&T::LeftPanelClose, &T::LeftPanelOpen},
       {"select contents", "onSearchClose", "onLeftPanelClose", "select contents", "onLeftPanelOpen"}, true, false},
      {"LeftPanelOpen with the search bar only announces the panel twice", true, false, false, {&T::LeftPanelOpen},
       {"select search", "onLeftPanelOpen", "onSearchOpen", "onLeftPanelOpen"}, true, true},
      {"LeftPanelClose with the search bar only is SearchClose", true, true, true, {&T::LeftPanelClose},
       {"onLeftPanelClose", "onSearchClose"}, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingWindow window;
    window.panel_shown = c.panel_shown;
    window.search_visible = c.search_visible;
    ControlBarObject bar(PanelSettings(c.search_bar_only), &window, nullptr, [](const std::string&) {});
    // Every member must report success, including those that find part of their work already done.
    for (auto call : c.calls) EXPECT_TRUE((bar.*call)());
    EXPECT_THAT(window.log, ElementsAreArray(c.expected));
    EXPECT_EQ(*bar.LeftPanelIsOpen(), c.panel_after);
    EXPECT_EQ(*bar.SearchIsOpen(), c.search_open_after);
  }
}

// The window is present but must not be touched. With the bar disabled the two state queries
// answer false, whereas without a window they fail.
TEST(ControlBarTest, DisabledContentsBarMakesThePanelMembersSilentSuccesses) {
  RecordingWindow window;
  ControlBarSettings settings;  // contents bar disabled
  ControlBarObject bar(settings, &window, nullptr, [](const std::string&) {});
  EXPECT_TRUE(bar.SearchOpen());
  EXPECT_TRUE(bar.SearchClose());
  EXPECT_TRUE(bar.LeftPanelOpen());
  EXPECT_TRUE(bar.LeftPanelClose());
  EXPECT_THAT(window.log, IsEmpty());
  EXPECT_FALSE(*bar.LeftPanelIsOpen());
  EXPECT_FALSE(*bar.SearchIsOpen());
}

// A selected search pane is not enough; both flags of the window have to be true.
TEST(ControlBarTest, SearchIsOpenNeedsTheShownPanel) {
  RecordingWindow window;
  window.search_visible = true;  // selected inside a hidden panel
  ControlBarObject bar(PanelSettings(true), &window, nullptr, [](const std::string&) {});
  EXPECT_FALSE(*bar.SearchIsOpen());
}

// Goes the whole way from configuration text through the settings to the named property, so a flag
// wired to the wrong key or property shows up at any stage. Key and property names do not always
// match: the key "Contents" feeds LeftPanelVisible.
TEST(ControlBarTest, VisibilityPropertiesReportTheTenFlagsThroughTheDispatcher) {
  const std::pair<const char*, const char*> keys[] = {
      {"Back", "BackVisible"},         {"Forward", "ForwardVisible"}, {"Contents", "LeftPanelVisible"},
      {"Search", "SearchVisible"},     {"Print", "PrintVisible"},     {"TextToSpeech", "TextToSpeechVisible"},
      {"Homepage", "HomepageVisible"}, {"Reviews", "ReviewsVisible"}, {"Contact", "ContactVisible"},
      {"Quillet", "QuilletVisible"},
  };
  // Each flag alone: only its own property reads true; "yes" and a missing key read false.
  for (size_t on = 0; on < std::size(keys); ++on) {
    SCOPED_TRACE(keys[on].first);
    std::string cfg = "ControlBar-Show=1\r\n";
    // Writes all ten keys each round: "1" for the one under test, and for the others "yes" at odd
    // positions and an empty value at even ones. Neither of these may count as true.
    for (size_t k = 0; k < std::size(keys); ++k)
      cfg += std::string("ControlBar-") + keys[k].first + "=" + (k == on ? "1" : (k % 2 ? "yes" : "")) + "\r\n";
    auto book = config::LoadBookConfig(config::LoadCfg(std::string_view(cfg)));
    // No window is needed, since the flags come from the settings alone.
    ControlBarObject bar(ControlBarSettingsFrom(book), nullptr, nullptr, [](const std::string&) {});
    for (size_t k = 0; k < std::size(keys); ++k) {
      const MemberInfo* member = scripting::FindMember(bar, keys[k].second, MemberKind::Get);
      // Has to stop the test, because the pointer is dereferenced next.
      ASSERT_NE(member, nullptr) << keys[k].second;
      auto value = scripting::CallMember(bar, *member, {});
      ASSERT_TRUE(value);
      EXPECT_EQ(*value, ScriptValue(k == on)) << keys[k].second;
    }
  }
}

// Only the Quillet link has a fallback: an empty address there becomes config::kVendorHomepage.
// The empty reviews address is handed on as empty text, and the call still succeeds.
TEST(ControlBarTest, LinkMembersHandTheirTextsToTheShellUnchanged) {
  struct Case {
    const char* quillet_url;
    const char* expected_quillet;
  };
  const Case cases[] = {{"", config::kVendorHomepage}, {"http://example.org/q", "http://example.org/q"}};
  for (const Case& c : cases) {
    ControlBarSettings settings;
    settings.homepage_url = "http://example.org/home";
    settings.reviews_url = "";
    settings.contact_url = "mailto:author@example.org";
    settings.quillet_url = c.quillet_url;
    std::vector<std::string> opened;
    ControlBarObject bar(settings, nullptr, nullptr, [&](const std::string& url) { opened.push_back(url); });
    EXPECT_TRUE(bar.HomepageExec());
    EXPECT_TRUE(bar.ReviewsExec());
    EXPECT_TRUE(bar.ContactExec());
    EXPECT_TRUE(bar.QuilletExec());
    EXPECT_THAT(opened, ElementsAre("http://example.org/home", "", "mailto:author@example.org", c.expected_quillet));
  }
}

TEST(ControlBarTest, HistoryAndPrintGoToTheWindowAndReportItsFailure) {
  RecordingWindow window;
  ControlBarObject bar(PanelSettings(false), &window, nullptr, [](const std::string&) {});
  EXPECT_TRUE(bar.BackExec());
  EXPECT_TRUE(bar.ForwardExec());
  EXPECT_TRUE(bar.PrintExec());
  window.can_go = false;
  EXPECT_FALSE(bar.BackExec());
  EXPECT_FALSE(bar.ForwardExec());
  // All five calls arrive, so the two failures are the window's own answers passed back to the
  // caller.
  EXPECT_THAT(window.log, ElementsAre("back", "forward", "print", "back", "forward"));
}

// The test browser has no book window: members that need it fail, the others behave as without
// a book.
TEST(ControlBarTest, WithoutAWindowTheWindowMembersFail) {
  std::vector<std::string> opened;
  ControlBarSettings settings;
  settings.text_to_speech = true;  // ignored without a voice slot
  ControlBarObject bar(settings, nullptr, nullptr, [&](const std::string& url) { opened.push_back(url); });
  using T = ControlBarObject;
  // All of these share one signature, so a single loop can call them through member pointers.
  for (auto member : {&T::BackExec, &T::ForwardExec, &T::PrintExec, &T::SearchOpen, &T::SearchClose, &T::LeftPanelOpen,
                      &T::LeftPanelClose, &T::TextToSpeechPlay})
    EXPECT_FALSE((bar.*member)());
  EXPECT_FALSE(bar.LeftPanelIsOpen());
  EXPECT_FALSE(bar.SearchIsOpen());
  // Availability is a question with a valid answer, so it gives false here and not an error.
  EXPECT_FALSE(*bar.SAPIAvailable());
  // Stop succeeds where Play fails: with no voice there is nothing to silence.
  EXPECT_TRUE(bar.TextToSpeechStop());
  EXPECT_TRUE(bar.QuilletExec());
  EXPECT_THAT(opened, ElementsAre(config::kVendorHomepage));
}

// The slot's factory captures this, so a fixture must stay where it was built and not be copied or
// moved. The log is declared before the slot and so is destroyed after it, which keeps the voice's
// reference valid.
struct SpeechFixture {
  std::vector<std::string> log;
  int made = 0;
  bool fail = false;
  VoiceSlot slot{[this]() -> std::unique_ptr<SpeechVoice> {
    // Counts attempts, not voices, because it comes before the failure check.
    ++made;
    if (fail) return nullptr;
    return std::make_unique<RecordingVoice>(log);
  }};
  RecordingWindow window;
  ControlBarSettings Settings(bool speech) {
    ControlBarSettings s = PanelSettings(false);
    s.text_to_speech = speech;
    return s;
  }
};

// The cancel belongs to the answer, not to the call: it happens once the page's text has arrived.
// An empty body therefore still silences earlier speech but speaks nothing, while a page that
// gives no answer leaves running speech alone.
TEST(ControlBarTest, PlayReadsTheSelectionElseTheBodyAndCancelsFirst) {
  struct Case {
    const char* name;
    std::optional<PageText> page;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"selection", PageText{"word", "whole body"}, {"cancel", "speak word"}},
      {"no selection", PageText{"", "whole body"}, {"cancel", "speak whole body"}},
      {"empty body", PageText{"", ""}, {"cancel"}},
      {"no body: nothing, not even a cancel", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpeechFixture f;
    ControlBarObject bar(f.Settings(true), &f.window, &f.slot, [](const std::string&) {});
    EXPECT_TRUE(*bar.SAPIAvailable());
    EXPECT_TRUE(bar.TextToSpeechPlay());
    EXPECT_THAT(f.log, IsEmpty());  // nothing is spoken before the call has returned
    f.window.AnswerRead(c.page);
    EXPECT_THAT(f.log, ElementsAreArray(c.expected));
  }
}

// The inner block destroys the bar while the window still holds the callback. The callback must
// therefore not reach back into the object; the slot and the window live on in the fixture.
TEST(ControlBarTest, PlayAnswerArrivingAfterTheObjectIsGoneStillSpeaks) {
  SpeechFixture f;
  {
    ControlBarObject bar(f.Settings(true), &f.window, &f.slot, [](const std::string&) {});
    EXPECT_TRUE(bar.TextToSpeechPlay());
  }
  f.window.AnswerRead(PageText{"", "text"});
  EXPECT_THAT(f.log, ElementsAre("cancel", "speak text"));
}

TEST(ControlBarTest, VoiceIsMadeOnceOnlyWhenTheBookAllowsSpeechAndRetriedAfterAFailure) {
  SpeechFixture f;
  {
    ControlBarObject off(f.Settings(false), &f.window, &f.slot, [](const std::string&) {});
    EXPECT_FALSE(*off.SAPIAvailable());
    // With speech switched off, Play succeeds without even asking the window for the page text, as
    // the empty window log shows.
    EXPECT_TRUE(off.TextToSpeechPlay());
    EXPECT_TRUE(off.TextToSpeechStop());
    EXPECT_EQ(f.made, 0);
    EXPECT_THAT(f.window.log, IsEmpty());
  }
  f.fail = true;
  ControlBarObject first(f.Settings(true), &f.window, &f.slot, [](const std::string&) {});
  EXPECT_EQ(f.made, 0);  // made when the page first needs speech, not with the object
  // Asking for availability is what triggers the attempt. It fails, and this object remembers
  // that, so the Play below does not try again.
  EXPECT_FALSE(*first.SAPIAvailable());
  EXPECT_TRUE(first.TextToSpeechPlay());  // without a voice Play does nothing and succeeds
  EXPECT_EQ(f.made, 1);                   // one attempt per object
  f.fail = false;
  ControlBarObject second(f.Settings(true), &f.window, &f.slot, [](const std::string&) {});
  ControlBarObject third(f.Settings(true), &f.window, &f.slot, [](const std::string&) {});
  EXPECT_TRUE(*second.SAPIAvailable());
  EXPECT_TRUE(*third.SAPIAvailable());
  // The second object makes the voice and the third finds it in the slot, so two objects add one
  // attempt to the failed one.
  EXPECT_EQ(f.made, 2);
  // Every object shares the one voice.
  EXPECT_TRUE(*first.SAPIAvailable());
  // The object whose own attempt failed now cancels through the voice another object made. Its
  // earlier Play left no trace in the log.
  EXPECT_TRUE(first.TextToSpeechStop());
  EXPECT_THAT(f.log, ElementsAre("cancel"));
}

}  // namespace
}  // namespace quillet::objects
