// BrowserPane over a real view: before-navigate, document-complete, history without skipped
// pages, script results and errors, document commands and scroll offsets, the first paint.
#include "gtk/pane/browser_pane.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gtk/protocol/archive_scheme.h"
#include "tests/gtk/gtk_test.h"

namespace quillet::pane {
namespace {

using gtktest::run_for;
using gtktest::test_context;
using gtktest::wait_until;

// The registration answers each path with a page that names it, so tests can load any address
// without preparing entries. The callbacks record finished loads and history changes for the tests
// to compare.
class BrowserPaneTest : public testing::Test {
 protected:
  BrowserPaneTest()
      : registration(test_context(), [](std::string_view path) -> Result<protocol::ServedEntry> {
          // The height makes the page taller than the view, so it can be scrolled. The text, for
          // example "page ebook\a.html", is what the selection test expects to read back.
          std::string body = "<html><body style='height:5000px'>page " + std::string(path) + "</body></html>";
          Bytes out(body.size());
          for (size_t i = 0; i < body.size(); ++i) out[i] = static_cast<std::byte>(body[i]);
          return protocol::ServedEntry{std::move(out), std::string(path)};
        }) {
    pane.on_document_complete = [this](const std::string& url) { completed.push_back(url); };
    // Back and Forward are kept in separate lists, so a test checks the order of changes within
    // each, but not between the two.
    pane.on_command_state_change = [this](HistoryCommand command, bool enabled) {
      (command == HistoryCommand::Back ? back_events : forward_events).push_back(enabled);
    };
  }

  // Waits for one more completed load than before, so loading the same address twice is not
  // mistaken for done. Returns false on a timeout or when another address finished last.
  bool load(const std::string& url, bool no_history = false) {
    size_t before = completed.size();
    pane.navigate(url, no_history);
    return wait_until([&] { return completed.size() > before; }) && completed.back() == url;
  }

  // Turns the callback into a return value by waiting until it has filled `out`. A timeout comes
  // back as an Io error, so it fails the caller's check like a script error does.
  Result<std::string> script(const std::string& text) {
    std::optional<Result<std::string>> out;
    pane.run_script(text, [&](Result<std::string> r) { out.emplace(std::move(r)); });
    if (!wait_until([&] { return out.has_value(); })) return make_error(ErrorCode::Io, "script timed out");
    return std::move(*out);
  }

  // Declared before the pane, so the scheme is registered before the view exists and outlasts it.
  protocol::ArchiveSchemeRegistration registration;
  BrowserPane pane{test_context()};
  std::vector<std::string> completed;
  std::vector<bool> back_events, forward_events;
};

TEST_F(BrowserPaneTest, CancelledNavigationLoadsNothing) {
  std::vector<std::string> seen;
  // Returning true cancels the navigation. The handler also notes the addresses it lets through,
  // so `seen` shows that it was asked about both kinds.
  pane.on_before_navigate = [&](const NavigationRequest& request) {
    seen.push_back(request.url);
    return request.url.find("blocked") != std::string::npos;
  };
  ASSERT_TRUE(load("quillet://ebook/a.html"));
  pane.navigate("quillet://ebook/blocked.html");
  // A load that must not happen gives no event to wait for, so the test allows it half a second
  // and then checks that nothing changed.
  run_for(std::chrono::milliseconds(500));
  EXPECT_EQ(completed, std::vector<std::string>{"quillet://ebook/a.html"});
  EXPECT_EQ(pane.location(), "quillet://ebook/a.html");
  EXPECT_EQ(seen, (std::vector<std::string>{"quillet://ebook/a.html", "quillet://ebook/blocked.html"}));

  // A link the page follows passes the same event.
  ASSERT_TRUE(script("location.href = 'blocked2.html'"));
  run_for(std::chrono::milliseconds(500));
  // The relative link was resolved against a.html before the handler saw it. It contains
  // "blocked", so it is cancelled as well and the count of completed pages stays at one.
  EXPECT_EQ(seen.back(), "quillet://ebook/blocked2.html");
  EXPECT_EQ(completed.size(), 1u);
}

TEST_F(BrowserPaneTest, PagesLoadedWithoutHistoryAreSkippedByBackAndForward) {
  EXPECT_FALSE(pane.go_back());
  EXPECT_FALSE(pane.go_forward());
  // Loaded first, so it lies behind one.html in the view; going back from there must still be
  // refused.
  ASSERT_TRUE(load("quillet://data/init.html", /*no_history=*/true));
  ASSERT_TRUE(load("quillet://ebook/one.html"));
  EXPECT_FALSE(pane.can_go_back()) << "the init page is no history entry";
  EXPECT_FALSE(pane.go_back());
  ASSERT_TRUE(load("quillet://ebook/two.html"));
  ASSERT_TRUE(wait_until([&] { return pane.can_go_back(); }));

  ASSERT_TRUE(pane.go_back());
  ASSERT_TRUE(wait_until([&] { return completed.back() == "quillet://ebook/one.html"; }));
  EXPECT_FALSE(pane.can_go_back());
  EXPECT_TRUE(pane.can_go_forward());
  // Only changes are reported: true once two.html is loaded, false after going back to one.html.
  // The init page and one.html cause no event.
  EXPECT_EQ(back_events, (std::vector<bool>{true, false}));
  EXPECT_EQ(forward_events, (std::vector<bool>{true}));

  ASSERT_TRUE(pane.go_forward());
  ASSERT_TRUE(wait_until([&] { return completed.back() == "quillet://ebook/two.html"; }));
  EXPECT_EQ(forward_events, (std::vector<bool>{true, false}));
}

// A number arrives as its text, undefined as an empty string, and a thrown error as a failed
// result that contains the error's message.
TEST_F(BrowserPaneTest, ScriptResultsAndErrorsReachTheCaller) {
  ASSERT_TRUE(load("quillet://ebook/a.html"));
  auto sum = script("1 + 2");
  ASSERT_TRUE(sum);
  EXPECT_EQ(*sum, "3");
  auto nothing = script("undefined");
  ASSERT_TRUE(nothing);
  EXPECT_EQ(*nothing, "");
  auto error = script("throw new Error('page says no')");
  ASSERT_FALSE(error);
  EXPECT_NE(error.error().message.find("page says no"), std::string::npos) << error.error().message;
}

TEST_F(BrowserPaneTest, DocumentCommandsAndScrollOffsets) {
  ASSERT_TRUE(load("quillet://ebook/a.html"));
  // The optional separates "no answer yet" from a failed Status, which the paste below needs
  // because its answer is expected to be a failure.
  std::optional<Status> done;
  pane.exec_command(DocCommand::SelectAll, [&](Status s) { done.emplace(std::move(s)); });
  ASSERT_TRUE(wait_until([&] { return done.has_value(); }));
  EXPECT_TRUE(*done);
  // Polled instead of read once, so the test does not depend on the page already showing the
  // selection when the command reports back.
  ASSERT_TRUE(wait_until([&] {
    auto selected = script("String(window.getSelection())");
    return selected && *selected == "page ebook\\a.html";
  }));

  // Nothing editable has the focus, so the document refuses to paste.
  done.reset();
  pane.exec_command(DocCommand::Paste, [&](Status s) { done.emplace(std::move(s)); });
  ASSERT_TRUE(wait_until([&] { return done.has_value(); }));
  EXPECT_FALSE(*done);

  pane.scroll_to(0, 700);
  std::optional<std::pair<int, bool>> offset;
  // Each round asks again, since the first answer may come from before the scroll took effect.
  // `offset` keeps the latest answer, so after the first one the inner wait ends at once and a
  // newer value can count in a later round.
  ASSERT_TRUE(wait_until([&] {
    pane.read_scroll([&](int, int y, bool body) { offset.emplace(y, body); });
    wait_until([&] { return offset.has_value(); }, std::chrono::seconds(5));
    return offset && offset->first == 700;
  }));
  EXPECT_TRUE(offset->second);
}

// The second pane is created from the first, yet each must keep its own location and report its
// own completed pages.
TEST_F(BrowserPaneTest, RelatedPanesLoadInTheirOwnViews) {
  BrowserPane second(test_context(), &pane);
  std::vector<std::string> second_completed;
  second.on_document_complete = [&](const std::string& url) { second_completed.push_back(url); };
  ASSERT_TRUE(load("quillet://ebook/a.html"));
  second.navigate("quillet://ebook/b.html");
  ASSERT_TRUE(wait_until([&] { return !second_completed.empty(); }));
  EXPECT_EQ(pane.location(), "quillet://ebook/a.html");
  EXPECT_EQ(second.location(), "quillet://ebook/b.html");
  EXPECT_FALSE(webkit_settings_get_enable_page_cache(webkit_web_view_get_settings(second.view())));
}

// The viewer opens its side panes once the start page has painted, so the answer must come from a
// painted frame of the page shown, whatever the page does to its own scripts.
TEST_F(BrowserPaneTest, WhenPaintedAnswersOnceAShownPageHasPainted) {
  // The view needs a window that is shown, because a widget that is not on screen paints no
  // frames.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(pane.view()));
  gtk_widget_show_all(window);
  ASSERT_TRUE(load("quillet://ebook/a.html"));
  // Replaces the page's requestAnimationFrame with an empty function, so callbacks given to it
  // never run. An answer that relied on the page's own function would never come.
  ASSERT_TRUE(
      script("window.requestAnimationFrame = function () { }; window.painted = 0;"
             "requestAnimationFrame(function () { window.painted = 1; }); true"));

  std::optional<bool> painted;
  pane.when_painted([&](bool answer) { painted = answer; });
  ASSERT_TRUE(wait_until([&] { return painted.has_value(); })) << "no answer from a page that replaced its frames";
  EXPECT_TRUE(*painted);

  // A document that goes before its frame answers too, so nobody waits for it.
  ASSERT_TRUE(script("document.body.innerHTML = 'still here'; true"));
  painted.reset();
  pane.when_painted([&](bool answer) { painted = answer; });
  // Navigates straight after asking, without waiting in between, so the document can go before it
  // has answered.
  pane.navigate("quillet://ebook/b.html");
  // Either value is accepted here; what counts is that the callback runs at all.
  EXPECT_TRUE(wait_until([&] { return painted.has_value(); })) << "no answer after the document went";
  // Destroying a GTK window destroys the widgets inside it, so the view is taken out first; the
  // pane still uses it until the fixture ends.
  gtk_container_remove(GTK_CONTAINER(window), GTK_WIDGET(pane.view()));
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace quillet::pane
