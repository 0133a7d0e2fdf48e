// LoadBookConfig: defaults, kinds and the keys that depend on a switched-off feature.
#include "core/config/book_config.h"

#include <gtest/gtest.h>

namespace quillet::config {
namespace {

// Settings text is parsed to a list and then to a typed configuration, and the tests compare
// single fields with the expected value or default. Three things can leave a field at its default:
// the key is absent, its value is malformed, or the feature it belongs to is switched off. The
// tests take these causes one at a time.
BookConfig load(std::string_view text) { return LoadBookConfig(LoadCfg(text)); }

TEST(BookConfigTest, EmptyFileGivesEveryDefault) {
  const BookConfig c = load("");
  EXPECT_EQ(c.common.ebook_id, 0);
  EXPECT_EQ(c.common.start_file, "");
  EXPECT_FALSE(c.window.minimize);
  EXPECT_FALSE(c.window.maximize);
  EXPECT_FALSE(c.window.resizable);
  EXPECT_EQ(c.window.min_hgt, 400);
  EXPECT_EQ(c.window.min_left_panel_wdt, 150);
  EXPECT_EQ(c.window.min_right_panel_wdt, 450);
  EXPECT_EQ(c.window.init_hgt, 460);
  EXPECT_EQ(c.window.init_wdt, 760);
  EXPECT_EQ(c.window.init_wdt_l, 241);
  EXPECT_FALSE(c.brsr_context.enabled);
  EXPECT_FALSE(c.control_bar.show);
  EXPECT_EQ(c.control_bar.height, 60);
  EXPECT_FALSE(c.contents_bar.enabled);
  EXPECT_EQ(c.contents_bar.splitter_color, kSplitterColour);
  EXPECT_EQ(c.contents_bar.splitter_width, 5);
  EXPECT_FALSE(c.bottom_bar.enabled);
  EXPECT_EQ(c.bottom_bar.text_color, kButtonTextColour);
}

TEST(BookConfigTest, ReadsWhatTheCompilerWrites) {
  // The numbers come in two forms. A value may have leading zeros, so 000000042 is 42, and a
  // dollar sign marks hex, so $1F4 is 256 + 240 + 4 = 500.
  const BookConfig c = load(
      "Common-EbookID=000000042\r\nCommon-EbookName=Guide\r\nWindow-Minimize=1\r\nWindow-MinHgt=$1F4\r\n"
      "Window-InitWdtL=300\r\nBrsr-DisableCopy=1\r\nControlBar-Show=1\r\nControlBar-Height=42\r\n"
      "ControlBar-Contents=1\r\nBottomBar-Enabled=1\r\nBottomBar-Text=Hi\r\nBottomBar-TextColor=FF0000\r\n"
      "ContentsBar-Enabled=1\r\nContentsBar-Splitter=1\r\nContentsBar-SplitterColor=0000FF\r\n"
      "ContentsBar-SplitterWidth=4\r\nSearch-FixedHighlightBGColor=00FF00\r\nMisc-EBookExitURLOnce=1\r\n");
  EXPECT_EQ(c.common.ebook_id, 42);
  EXPECT_EQ(c.common.ebook_name, "Guide");
  EXPECT_TRUE(c.window.minimize);
  EXPECT_EQ(c.window.min_hgt, 500);
  EXPECT_EQ(c.window.init_wdt_l, 300);
  EXPECT_TRUE(c.brsr.disable_copy);
  EXPECT_EQ(c.control_bar.height, 42);
  EXPECT_TRUE(c.control_bar.contents);
  EXPECT_EQ(c.bottom_bar.text, "Hi");
  // Colours are written red first but held with red in the lowest byte: FF0000 becomes 0x000000FF,
  // and 0000FF below becomes 0x00FF0000.
  EXPECT_EQ(c.bottom_bar.text_color, 0x000000FFu);
  EXPECT_EQ(c.contents_bar.splitter_color, 0x00FF0000u);
  EXPECT_EQ(c.contents_bar.splitter_width, 4);
  EXPECT_EQ(c.search.fixed_highlight_bg_color, "00FF00");
  EXPECT_TRUE(c.misc.ebook_exit_url_once);
}

TEST(BookConfigTest, KeysOfSwitchedOffFeaturesKeepDefaults) {
  const BookConfig c = load(
      "ControlBar-Show=0\r\nControlBar-Height=10\r\nBottomBar-Text=Hi\r\nBottomBar-TextColor=FF0000\r\n"
      "ContentsBar-SearchBarOnly=1\r\nContentsBar-Show=1\r\nWindow-InitWdtL=300\r\n"
      "Search-HighlightEnabled=1\r\nBrsrContext-Cut=1\r\nBrsrContext-CutCaption=Cut\r\n");
  // The text asks for 10, but the bar is not shown and so the height stays at 60.
  EXPECT_EQ(c.control_bar.height, 60);
  EXPECT_EQ(c.bottom_bar.text, "");
  EXPECT_EQ(c.bottom_bar.text_color, kButtonTextColour);
  EXPECT_TRUE(c.contents_bar.search_bar_only) << "read even with the panel disabled";
  EXPECT_FALSE(c.contents_bar.show);
  // The same 300 is taken in the test above, where the contents bar is enabled. Here it is not,
  // and the default remains.
  EXPECT_EQ(c.window.init_wdt_l, 241);
  EXPECT_FALSE(c.search.highlight_enabled);
  EXPECT_TRUE(c.brsr_context.cut.shown);
  EXPECT_EQ(c.brsr_context.cut.caption, "") << "captions are read only with the menu enabled";

  // The panel is enabled but its splitter is not, so the width 9 is passed over. A nested feature
  // needs both switches.
  const BookConfig splitter_off = load("ContentsBar-Enabled=1\r\nContentsBar-SplitterWidth=9\r\n");
  EXPECT_EQ(splitter_off.contents_bar.splitter_width, 5);
}

TEST(BookConfigTest, MalformedValuesFallBackPerKey) {
  // The bars and the splitter are switched on here, so a default colour can only come from the bad
  // value.
  const BookConfig c = load(
      "Window-Minimize= 1\r\nWindow-MinHgt=abc\r\nBottomBar-Enabled=1\r\nBottomBar-TextColor=#FF0000\r\n"
      "ContentsBar-Enabled=1\r\nContentsBar-Splitter=1\r\nContentsBar-SplitterColor=GG0000\r\n");
  // The blank before the 1 is part of the value, and only an exact "1" is true.
  EXPECT_FALSE(c.window.minimize);
  EXPECT_EQ(c.window.min_hgt, 400);
  EXPECT_EQ(c.bottom_bar.text_color, kButtonTextColour);
  EXPECT_EQ(c.contents_bar.splitter_color, kSplitterColour);
}

}  // namespace
}  // namespace quillet::config
