/*
 * Pins down three building blocks of the archive format with fixed values: the two-byte directory
 * codes, the name list sorted by unsigned bytes together with its search, and the checksum
 * register. The tests share no state.
 */
#include <gtest/gtest.h>

#include "core/archive/crc.h"
#include "core/archive/dir_code.h"
#include "core/archive/format.h"
#include "core/archive/string_list.h"

namespace quillet::archive {
namespace {

TEST(DirCodeTest, CodesAndIndexes) {
  struct Case {
    int index;
    std::string code;
  };
  // A code is two base-128 digits, each raised by 0x20: 128 is 1 * 128 + 0, hence 0x21 0x20, and
  // 28671 is 223 * 128 + 127, hence 0xff 0x9f.
  const Case cases[] = {
      {0, "  "}, {1, " !"}, {127, std::string(" \x9f")}, {128, "! "}, {28671, std::string("\xff\x9f")}};
  for (const Case& c : cases) {
    EXPECT_EQ(IndexToCode(c.index), c.code) << c.index;
    EXPECT_EQ(CodeToIndex(c.code), c.index) << c.index;
  }
  EXPECT_EQ(CodeToIndex("! name.html"), 128);  // only the first two bytes count
  EXPECT_EQ(CodeToIndex("!"), -1);
  for (int i = 0; i < format::kMaxDirectories; i += 97) {
    std::string code = IndexToCode(i);
    EXPECT_EQ(code.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(CodeToIndex(code), i);
  }
}

TEST(UStringListTest, SortsByUnsignedBytesWithPrefixFirst) {
  SortedNameList list;
  for (const char* s : {"b", "\xe4", "ab", "a", "B", ""}) list.Add(s);
  list.Sort();
  std::vector<std::string> got;
  for (const auto& item : list) got.push_back(item.text);
  EXPECT_EQ(got, (std::vector<std::string>{"", "B", "a", "ab", "b", "\xe4"}));
}

TEST(UStringListTest, FindGivesFirstEqualOrInsertionIndex) {
  SortedNameList list;
  for (const char* s : {"a", "c", "c", "c", "e"}) list.Add(s);
  struct Case {
    std::string text;
    bool found;
    size_t index;
  };
  // The three c's fill places 1 to 3, so c gives 1 and d would go in behind them at 4.
  const Case cases[] = {{"", false, 0},  {"a", true, 0}, {"b", false, 1}, {"c", true, 1},
                        {"d", false, 4}, {"e", true, 4}, {"f", false, 5}, {"\xff", false, 5}};
  for (const Case& c : cases) {
    auto r = list.Find(c.text);
    EXPECT_EQ(r.found, c.found) << c.text;
    EXPECT_EQ(r.index, c.index) << c.text;
  }
  EXPECT_FALSE(SortedNameList().Find("x").found);
}

TEST(CrcTest, StartValueGivesTheCommonCrc32) {
  uint32_t reg = format::kCrcStartValue;
  // The register must carry over from one piece to the next; the final inversion is left to the
  // caller.
  UpdateCrc(reg, as_bytes("1234"));
  UpdateCrc(reg, as_bytes("56789"));
  EXPECT_EQ(~reg, 0xCBF43926u);
}

}  // namespace
}  // namespace quillet::archive
