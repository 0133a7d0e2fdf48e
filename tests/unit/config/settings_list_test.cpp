// Settings list line splitting, lookup and value kinds.
#include "core/config/settings_list.h"

#include <gtest/gtest.h>

namespace quillet::config {
namespace {

// Settings text becomes a list of lines, a lookup finds the value behind a section and key, and
// separate parsers turn that value into a flag, a number or a colour. The list keeps lines it does
// not understand, and values are not trimmed on the way. It is therefore the parsers that refuse
// stray blanks, by giving false or the caller's default.
TEST(SettingsListTest, SplitsEveryLineEndAndStopsAtNul) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL inside the string; a plain literal would end there. The text mixes
  // all three line ends, and f=5 lies behind the NUL.
  const std::string text = "a=1\r\nb=2\rc=3\nd=4\r\n\r\ne\0f=5\r\n"s;
  const SettingsList list = LoadCfg(text);
  // CR LF counts as one end, so the two pairs in a row make just one empty line.
  EXPECT_EQ(list.lines(), (std::vector<std::string>{"a=1", "b=2", "c=3", "d=4", "", "e"}));
  EXPECT_EQ(LoadCfg(std::string_view("x=1")).lines(), std::vector<std::string>{"x=1"});
  EXPECT_TRUE(LoadCfg(std::string_view("")).empty());
}

TEST(SettingsListTest, LookupIgnoresCaseTakesFirstMatchAndKeepsValueWhole) {
  const SettingsList list =
      LoadCfg(std::string_view(" Common-EBookName=X\r\n"
                               "common-ebookid=42\r\n"
                               "Common-EBookID=7\r\n"
                               "Common-StartFile=quillet://eBook/a.html?x=1\r\n"
                               "Window-Minimize= 1\r\n"
                               "Common-Author\r\n"));
  // Two lines match when case is ignored, and the earlier one wins: 42 and not 7.
  EXPECT_EQ(GetCfgValue(list, "Common", "EBookID"), "42");
  EXPECT_EQ(GetCfgValue(list, "COMMON", "ebookID"), "42");
  // The name ends at the first equals sign, so the one in the address stays in the value.
  EXPECT_EQ(GetCfgValue(list, "Common", "StartFile"), "quillet://eBook/a.html?x=1");
  EXPECT_EQ(GetCfgValue(list, "Window", "Minimize"), " 1");
  EXPECT_EQ(GetCfgValue(list, "Common", "EBookName"), "") << "a leading blank is part of the name";
  EXPECT_EQ(GetCfgValue(list, "Common", "Author"), "") << "a line without = never matches";
  EXPECT_EQ(GetCfgValue(list, "Common", "Missing"), "");
}

TEST(SettingsListTest, SetReplacesInPlaceAppendsAndRemoves) {
  SettingsList list(std::vector<std::string>{"A-x=1", "noise", "B-y=2"});
  // The whole line is replaced, so the name takes the spelling of the call while the line keeps
  // its place.
  list.set("a-X", "9");
  list.set("C-z", "3");
  EXPECT_EQ(list.lines(), (std::vector<std::string>{"a-X=9", "noise", "B-y=2", "C-z=3"}));
  // An empty value removes the line, and for a name that is not there nothing is added.
  list.set("B-Y", "");
  list.set("D-none", "");
  EXPECT_EQ(list.lines(), (std::vector<std::string>{"a-X=9", "noise", "C-z=3"}));
  EXPECT_EQ(list.serialize(), "a-X=9\r\nnoise\r\nC-z=3\r\n");
  EXPECT_EQ(SettingsList().serialize(), "");
}

TEST(SettingsListTest, FlagIsTrueOnlyForOne) {
  for (const char* value : {"0", "true", " 1", "11", "1 ", "", "01"}) {
    EXPECT_FALSE(ParseFlag(value)) << '"' << value << '"';
  }
  EXPECT_TRUE(ParseFlag("1"));
}

struct IntegerCase {
  const char* value;
  // The smallest value is written as -2147483647 - 1 in the table, since 2147483648 alone does not
  // fit an int before the minus is applied.
  int32_t expected;
};

class ParseIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerTest, ParsesOrFallsBackToDefault) {
  // The default 400 is no valid case's result, so a fallback cannot pass for a parsed number.
  // Eight hex digits are taken as the bits of a signed number, which makes $FFFFFFFF equal -1,
  // while a ninth digit is too large.
  EXPECT_EQ(ParseInteger(GetParam().value, 400), GetParam().expected) << '"' << GetParam().value << '"';
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, ParseIntegerTest,
                         ::testing::Values(IntegerCase{"500", 500}, IntegerCase{"-12", -12},
                                           IntegerCase{"+7", 7}, IntegerCase{"$1F4", 500},
                                           IntegerCase{"$1f4", 500}, IntegerCase{"$FFFFFFFF", -1},
                                           IntegerCase{"2147483647", 2147483647},
                                           IntegerCase{"-2147483648", -2147483647 - 1},
                                           IntegerCase{"2147483648", 400}, IntegerCase{"$100000000", 400},
                                           IntegerCase{"abc", 400}, IntegerCase{"", 400},
                                           IntegerCase{" 5", 400}, IntegerCase{"5 ", 400},
                                           IntegerCase{"-", 400}, IntegerCase{"$", 400},
                                           IntegerCase{"$G1", 400}, IntegerCase{"0x10", 400},
                                           IntegerCase{"1.5", 400}));
// clang-format on

TEST(SettingsListTest, ColourSwapsRedAndBlueOrFallsBack) {
  // The top byte is not zero, as it is in every parsed colour, so the default cannot be mistaken
  // for one.
  constexpr uint32_t kDef = 0x12345678;
  const struct {
    const char* value;
    uint32_t expected;
  } cases[] = {
      {"FF0000", 0x000000FF}, {"00FF00", 0x0000FF00}, {"0000ff", 0x00FF0000}, {"123456", 0x00563412},
      {"#FF0000", kDef},      {"GG0000", kDef},       {"FF000", kDef},        {"", kDef},
      {" FF000", kDef},
  };
  // 123456 is red 12, green 34, blue 56, and comes out as 0x00563412.
  for (const auto& c : cases) EXPECT_EQ(ParseColour(c.value, kDef), c.expected) << '"' << c.value << '"';
}

}  // namespace
}  // namespace quillet::config
