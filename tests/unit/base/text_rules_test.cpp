// The one line rule and the one ASCII case fold that every reader of the product shares.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/archive/reader.h"
#include "core/base/ascii.h"
#include "core/base/lines.h"
#include "core/config/settings_list.h"
#include "core/html/page_processor.h"

namespace quillet {
namespace {

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&lines](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

struct LineCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

const LineCase kLineCases[] = {
    {"CrLf", "a\r\nb\r\n", {"a", "b"}},
    {"LoneLf", "a\nb\n", {"a", "b"}},
    {"LoneCr", "a\rb\r", {"a", "b"}},
    {"Mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
    {"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
    {"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
    {"EmptyLinesKept", "\r\n\r\nx", {"", "", "x"}},
    {"LastLineWithoutBreak", "only", {"only"}},
    {"BreakAtTheEndAddsNoLine", "x\r\n", {"x"}},
    {"Empty", "", {}},
};

TEST(TextRulesTest, OneLineRule) {
  for (const LineCase& c : kLineCases) {
    EXPECT_EQ(lines_of(c.text), c.lines) << c.name;
    EXPECT_EQ(CountLines(c.text), c.lines.size()) << c.name;
  }
  size_t seen = 0;
  EXPECT_FALSE(ForEachLine("a\nb\nc", [&seen](std::string_view) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2u);
}

// Every line-end style is split in one pass over the text. 8 M lines of 16 MB: a splitter that
// looks for the next LF in the rest of the text on every line scans about 6e13 bytes for the
// lone-CR text and runs into the test timeout; one pass takes milliseconds.
TEST(TextRulesTest, EveryLineEndStyleSplitsInLinearTime) {
  constexpr size_t kLines = size_t{8} << 20;
  const struct {
    const char* name;
    std::string_view line_end;
  } kStyles[] = {{"CrLf", "\r\n"}, {"LoneCr", "\r"}, {"LoneLf", "\n"}};
  for (const auto& style : kStyles) {
    std::string text;
    text.reserve(kLines * (1 + style.line_end.size()));
    for (size_t i = 0; i < kLines; ++i) text.append("x").append(style.line_end);
    size_t lines = 0;
    bool all_x = true;
    ForEachLine(text, [&](std::string_view line) {
      all_x = all_x && line == "x";
      return ++lines, true;
    });
    EXPECT_EQ(lines, kLines) << style.name;
    EXPECT_TRUE(all_x) << style.name;
  }
  // A project or settings file of nothing but lone CRs: one empty line each.
  EXPECT_EQ(config::LoadCfg(std::string(size_t{2} << 20, '\r')).lines().size(), size_t{2} << 20);
}

TEST(TextRulesTest, SettingsAndPagesCutLinesTheSameWayAndStopAtNul) {
  for (const LineCase& c : kLineCases) {
    EXPECT_EQ(config::LoadCfg(c.text).lines(), c.lines) << c.name;
    html::PageProcessor proc;
    html::ProcessedPage page;
    proc.Process(as_bytes(c.text), "x.js", page);
    EXPECT_EQ(lines_of(as_text(page.text)), c.lines) << c.name;
  }
  EXPECT_EQ(TextBeforeNul(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(config::LoadCfg(std::string_view("A-x=1\r\n\0B-y=2\r\n", 15)).lines(), std::vector<std::string>{"A-x=1"});
}

TEST(TextRulesTest, AsciiFoldTouchesOnlyAToZ) {
  EXPECT_EQ(ascii_lower("EBOOK\\Index.HTML"), "ebook\\index.html");
  EXPECT_EQ(ascii_lower("\xc4@[`{\xC3\x89"), "\xc4@[`{\xC3\x89");
  std::string text = "MiXeD";
  ascii_lower_in_place(text);
  EXPECT_EQ(text, "mixed");
  EXPECT_TRUE(equal_ignoring_ascii_case("Compiler-OutEXEFile", "compiler-outexefile"));
  EXPECT_FALSE(equal_ignoring_ascii_case("\xC3\x89", "\xC3\xA9")) << "names fold A to Z only";
}

}  // namespace
}  // namespace quillet
