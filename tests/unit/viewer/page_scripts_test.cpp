// Hook blocks per pane, the onOpenPage path and the page calls.
#include "core/viewer/page_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::viewer {
namespace {

// Splits a hook block at its newlines and looks each line up among the ten HookStatement texts, so
// the tests can compare hook lists instead of long script text. The result keeps the block's order
// and any repeats. An empty block gives an empty list; a line matching no statement exactly fails
// the test, but the rest is still read.
std::vector<Hook> HooksIn(const std::string& block) {
  std::vector<Hook> out;
  size_t pos = 0;
  while (pos < block.size()) {
    size_t end = block.find('\n', pos);
    // The last line may come without a newline. If it has one, pos ends equal to the block's size
    // and the loop stops without reading an extra empty line.
    if (end == std::string::npos) end = block.size();
    std::string line = block.substr(pos, end - pos);
    bool known = false;
    for (int h = 0; h < 10; ++h)
      if (HookStatement(static_cast<Hook>(h)) == line) out.push_back(static_cast<Hook>(h)), known = true;
    EXPECT_TRUE(known) << line;
    pos = end + 1;
  }
  return out;
}

TEST(HookStatementTest, TextsAreExact) {
  EXPECT_EQ(HookStatement(Hook::Drag),
            "document.ondragstart=new Function (\"window.event.returnValue=false; window.event.cancelBubble=true;\");");
  EXPECT_EQ(HookStatement(Hook::BeforePaste),
            "document.body.onbeforepaste=new Function (\"window.event.returnValue=false; "
            "window.event.cancelBubble=true;\");");
  EXPECT_EQ(HookStatement(Hook::BeforePrint),
            "window.onbeforeprint=new Function (\"olddocbodystyle=document.body.style.display; "
            "document.body.style.display = 'none';\");");
  EXPECT_EQ(HookStatement(Hook::AfterPrint),
            "window.onafterprint=new Function (\"document.body.style.display=olddocbodystyle;\");");
}

TEST(HookBlockTest, MainPaneFollowsTheSwitchesInTableOrder) {
  HookSettings s;
  EXPECT_EQ(HookBlock(Pane::Browser, s), "");
  s.disable_print = true;
  s.disable_copy = true;
  s.disable_dragging = true;
  // Three switches give five hooks, since copying and printing each bring a pair. The switches
  // were set print first, yet the drag hook must lead: the order of assignment has no effect.
  EXPECT_EQ(HooksIn(HookBlock(Pane::Browser, s)),
            (std::vector<Hook>{Hook::Drag, Hook::Copy, Hook::BeforeCopy, Hook::BeforePrint, Hook::AfterPrint}));
  s = HookSettings{true, true, true, true, true, true};
  EXPECT_EQ(HooksIn(HookBlock(Pane::Browser, s)).size(), 10u);
}

TEST(HookBlockTest, OtherPanesIgnoreTheSwitches) {
  std::vector<Hook> all;
  for (int h = 0; h < 10; ++h) all.push_back(static_cast<Hook>(h));
  // Default settings leave the Browser pane's block empty, but here they still give all ten hooks,
  // in enum order.
  EXPECT_EQ(HooksIn(HookBlock(Pane::Contents, {})), all);
  EXPECT_EQ(HooksIn(HookBlock(Pane::ControlBar, {})), all);
  // Even with every switch on, the Search pane gets just these three.
  EXPECT_EQ(HooksIn(HookBlock(Pane::Search, HookSettings{true, true, true, true, true, true})),
            (std::vector<Hook>{Hook::Drag, Hook::BeforePrint, Hook::AfterPrint}));
}

TEST(OpenPagePathTest, PathAfterTheBookFolder) {
  EXPECT_EQ(OpenPagePath("quillet://eBook/sub/page.html"), "sub/page.html");
  // Scheme and folder match in any case, while the page path keeps its own.
  EXPECT_EQ(OpenPagePath("QUILLET://EBOOK/Index.html"), "Index.html");
  // Escapes and the fragment pass through undecoded.
  EXPECT_EQ(OpenPagePath("quillet://ebook/chapter%201.html#x"), "chapter%201.html#x");
  EXPECT_EQ(OpenPagePath("https://example.org/"), "");
  EXPECT_EQ(OpenPagePath("quillet://Data/init.html"), "");
  EXPECT_EQ(OpenPagePath("quillet://eBook"), "");
  // A long path is cut, not refused: 12000 characters come back as 9999.
  EXPECT_EQ(OpenPagePath("quillet://eBook/" + std::string(12000, 'a')).size(), 9999u);
}

TEST(PageCallTest, PathCannotEndTheStringLiteral) {
  EXPECT_EQ(OpenPageCall("sub/page.html"), "onOpenPage(\"sub/page.html\");");
  // Each quote in the path gains a backslash, so the literal closes only at the quote the call
  // itself adds.
  EXPECT_EQ(OpenPageCall("a\");alert(1);(\""), "onOpenPage(\"a\\\");alert(1);(\\\"\");");
  EXPECT_EQ(OpenPageCall(""), "onOpenPage(\"\");");
  EXPECT_EQ(BackStateCall(true), "onBackStateChange(true);");
  EXPECT_EQ(ForwardStateCall(false), "onForwardStateChange(false);");
}

TEST(PageScriptTest, ScrollAndSelectionStyle) {
  EXPECT_EQ(ScrollRestoreScript(12, -3), "if (document.body) window.scrollTo(12, -3);");
  EXPECT_EQ(SelectionStyleScript({}), "");
  HookSettings s;
  s.disable_selection = true;
  EXPECT_NE(SelectionStyleScript(s).find("user-select"), std::string::npos);
}

}  // namespace
}  // namespace quillet::viewer
