// Separators, trimming and word splitting.
#include "core/html/str_sep_str.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace quillet::html {
namespace {

using ::testing::ElementsAre;

TEST(StrSepStrTest, SeparatorSetHoldsExactlyTheListedBytes) {
  const std::string listed = ".,<>?/`~!@#$%^&*()[]{}-_=+\\|'\";: \r\n\t";
  int count = 0;
  for (int b = 0; b < 256; ++b) {
    bool expected = listed.find(static_cast<char>(b)) != std::string::npos;
    EXPECT_EQ(IsSeparator(static_cast<unsigned char>(b)), expected) << "byte " << b;
    count += IsSeparator(static_cast<unsigned char>(b)) ? 1 : 0;
  }
  EXPECT_EQ(count, 36);
}

TEST(StrSepStrTest, FirstSeparatorPosAndTrim) {
  struct Case {
    std::string text;
    size_t first_pos;
    std::string trimmed;
  } cases[] = {
      {"", 0, ""},
      {"word", 0, "word"},
      {"ab,cd", 3, "ab,cd"},
      {" ;ab;; ", 1, "ab"},
      {"--==", 1, ""},
      {"\x80\xe9t\xe9", 0, "\x80\xe9t\xe9"},
      {std::string("a\0b", 3), 0, std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstSeparatorPos(c.text), c.first_pos) << c.text;
    EXPECT_EQ(TrimSeparators(c.text), c.trimmed) << c.text;
  }
}

TEST(StrSepStrTest, SplitWordsKeepsOrderAndRepetitionsAndFoldsOnlyAsciiLetters) {
  std::vector<std::string> words;
  SplitWords("Hello, World -- hello again!", words);
  EXPECT_THAT(words, ElementsAre("hello", "world", "hello", "again"));

  words.clear();
  SplitWords("\xC9t\xC9 ABC", words);
  EXPECT_THAT(words, ElementsAre("\xC9t\xC9", "abc"));

  words.assign({"kept"});
  SplitWords(" ... ", words);
  EXPECT_THAT(words, ElementsAre("kept"));
}

// The one-pass cutter must give the same words as the stepwise rule built from
// TrimSeparators and FirstSeparatorPos.
TEST(StrSepStrTest, OnePassCutMatchesStepwiseRule) {
  std::mt19937 rng(7);
  const std::string alphabet = "aZ9 .,-\r\n\t\x01\x80\xff&_";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    int length = static_cast<int>(rng() % 24);
    for (int i = 0; i < length; ++i) text.push_back(alphabet[rng() % alphabet.size()]);

    std::vector<std::string> stepwise;
    std::string_view s = TrimSeparators(text);
    while (!s.empty()) {
      size_t p = FirstSeparatorPos(s);
      if (p > 0) {
        stepwise.emplace_back(s.substr(0, p - 1));
        s = TrimSeparators(s.substr(p - 1));
      } else {
        stepwise.emplace_back(s);
        s = {};
      }
      stepwise.back() = FoldWordCase(stepwise.back());
    }
    std::vector<std::string> one_pass;
    SplitWords(text, one_pass);
    ASSERT_EQ(one_pass, stepwise) << text;
  }
}

TEST(StrSepStrTest, WordCaseFoldsByUnicodeSimpleCaseFolding) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"ABC xyz", "abc xyz"},
      {"\xC3\x89mile", "\xC3\xA9mile"},  // É -> é
      {"\xC3\x89"
       "COLE",
       "\xC3\xA9"
       "cole"},
      {"\xCE\xA3\xCF\x82", "\xCF\x83\xCF\x83"},  // Σ and final ς both fold to σ
      {"\xE2\x84\xAA", "k"},                     // Kelvin sign -> k (bytes shrink)
      {"STRA\xC3\x9F"
       "E",
       "stra\xC3\x9F"
       "e"},                                                     // ß stays: simple folding keeps lengths of letters
      {"\xD0\x96\xD0\xA3\xD0\x9A", "\xD0\xB6\xD1\x83\xD0\xBA"},  // ЖУК -> жук
      {"bad \xC3 byte \xFF", "bad \xC3 byte \xFF"},              // not UTF-8: bytes stay
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldWordCase(c.text), c.folded) << c.text;
  std::vector<std::string> words;
  SplitWords(
      "\xC3\x89mile, \xC3\xA9"
      "cole!",
      words);
  EXPECT_THAT(words, ::testing::ElementsAre("\xC3\xA9mile",
                                            "\xC3\xA9"
                                            "cole"));
}

}  // namespace
}  // namespace quillet::html
