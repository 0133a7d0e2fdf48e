// The main pane's menu: items, captions, groups and separators.
#include "core/viewer/context_menu_model.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::viewer {
namespace {

// Flags as a nine-character text in item order: Cut Copy Paste SelectAll Find Print Homepage
// Contact Quillet, "1" shown; the menu as a text: item initials, "|" for a separator.
config::ContextMenuConfig Menu(const char* flags, bool enabled = true) {
  config::ContextMenuConfig m;
  m.enabled = enabled;
  // The position in this array ties a flag to its item and to the digit in its caption, so a
  // reordering here changes what each flags text and expected shape mean.
  config::MenuItemConfig* items[] = {&m.cut,   &m.copy,     &m.paste,   &m.select_all, &m.find,
                                     &m.print, &m.homepage, &m.contact, &m.quillet};
  // Nine characters are read without a length check, so a flags text must have at least nine.
  for (int i = 0; i < 9; ++i) {
    items[i]->shown = flags[i] == '1';
    // The last character is the item's position, "item4" for Find, and Shape reads it back; this
    // works while positions stay a single digit.
    items[i]->caption = "item" + std::to_string(i);
  }
  return m;
}

// Needs a caption on every entry that is not a separator, since back() on an empty string is
// undefined; the menus made by Menu meet this.
std::string Shape(const std::vector<MenuEntry>& entries) {
  std::string out;
  for (const auto& e : entries) out += e.separator ? '|' : e.caption.back();
  return out;
}

struct Case {
  const char* flags;
  const char* shape;
};

class MenuGroupsTest : public testing::TestWithParam<Case> {};

// The groups are 0 to 3, 4, 5 and 6 to 8. With "010000001" only Copy and Quillet are shown and the
// shape is "1|8": one separator, although two empty groups lie between them.
TEST_P(MenuGroupsTest, SeparatorsStandBetweenPresentGroupsOnly) {
  EXPECT_EQ(Shape(BuildContextMenu(Menu(GetParam().flags))), GetParam().shape);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Flags, MenuGroupsTest,
                         testing::Values(Case{"111111111", "0123|4|5|678"}, Case{"000000000", ""},
                                         Case{"000011000", "4|5"}, Case{"010000001", "1|8"},
                                         Case{"000000111", "678"}, Case{"100100000", "03"},
                                         Case{"000010001", "4|8"}, Case{"000001000", "5"},
                                         Case{"011000100", "12|6"}));
// clang-format on

TEST(ContextMenuTest, SwitchedOffMenuHasNoEntries) { EXPECT_TRUE(BuildContextMenu(Menu("111111111", false)).empty()); }

TEST(ContextMenuTest, CaptionsComeFromTheBookAndEmptyOnesFallBack) {
  config::ContextMenuConfig m = Menu("000010001");
  m.find.caption = "Suchen";
  m.quillet.caption = "";
  auto entries = BuildContextMenu(m);
  // Stops the test here on a wrong size, because the lines below index the entries directly.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (MenuEntry{false, MenuCommand::Find, "Suchen"}));
  EXPECT_TRUE(entries[1].separator);
  EXPECT_EQ(entries[2], (MenuEntry{false, MenuCommand::Quillet, "eBook Quillet"}));
}

// The two lists together name nine commands, one for each item that Menu sets up; a new command is
// untested until it joins one of them.
TEST(ContextMenuTest, DocumentDecidesClipboardAndPrintOnly) {
  for (auto c : {MenuCommand::Cut, MenuCommand::Copy, MenuCommand::Paste, MenuCommand::SelectAll, MenuCommand::Print})
    EXPECT_TRUE(CommandAskedOfDocument(c));
  for (auto c : {MenuCommand::Find, MenuCommand::Homepage, MenuCommand::Contact, MenuCommand::Quillet})
    EXPECT_FALSE(CommandAskedOfDocument(c));
}

}  // namespace
}  // namespace quillet::viewer
