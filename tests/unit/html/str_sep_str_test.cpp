// Separators, trimming and word splitting.
#include "core/html/str_sep_str.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quillet::html {
namespace {

using ::testing::ElementsAre;

// Pins down which characters end a word and how text is cut into words. CharAt and CharBefore step
// over UTF-8 in either direction, giving a length in bytes and whether the character separates;
// TrimSeparators and FirstSeparatorPos work on whole strings. SplitWords cuts in one pass, folds
// letter case and appends to the caller's vector. A random test holds it against a slower loop
// built from the other functions, so a change to the rule has to reach all of them.
TEST(StrSepStrTest, AsciiSeparatorsAreExactlyTheListedBytes) {
  // The underscore and the hyphen are in the list, so "world-wide" is two words. NUL and the other
  // control characters are not, and so count as part of a word.
  const std::string listed = ".,<>?/`~!@#$%^&*()[]{}-_=+\\|'\";: \r\n\t";
  int count = 0;
  for (int b = 0; b < 0x80; ++b) {
    const char byte = static_cast<char>(b);
    const bool expected = listed.find(byte) != std::string::npos;
    const WordChar c = CharAt(std::string_view(&byte, 1), 0);
    EXPECT_EQ(c.separator, expected) << "byte " << b;
    EXPECT_EQ(c.length, 1u);
    // The rule can be asked by byte position or by code point, and both ways must agree for all
    // 128 ASCII values.
    EXPECT_EQ(IsSeparatorCodePoint(static_cast<char32_t>(b)), expected) << "byte " << b;
    count += c.separator ? 1 : 0;
  }
  // 32 punctuation marks plus space, CR, LF and tab. A character listed twice by mistake in place
  // of another would lower this count.
  EXPECT_EQ(count, 36);
}

// From U+0080 up, punctuation, symbols and spaces end a word; letters, marks, digits, format
// characters, private use and bytes that are not UTF-8 do not.
TEST(StrSepStrTest, UnicodePunctuationSymbolsAndSpacesEndWords) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> words;
  } cases[] = {
      // clang-format off
      {"ASCII", "Hello, world-wide (again)", {"hello", "world", "wide", "again"}},
      {"pilcrow after a heading", "Kqueue Objects\u00B6", {"kqueue", "objects"}},
      {"curly quotes", "He said \u201Cmarvellous\u201D, \u2018it\u2019s\u2019", {"he", "said", "marvellous", "it", "s"}},
      {"em and en dash", "caf\u00E9\u2014bistro 1\u20132", {"caf\u00E9", "bistro", "1", "2"}},
      {"no-break space", "10\u00A0km", {"10", "km"}},
      {"ideographic space", "\u65E5\u672C\u3000\u8A9E", {"\u65E5\u672C", "\u8A9E"}},
      {"Japanese brackets and full stop", "\u300C\u30D1\u30C3\u30B1\u30FC\u30B8\u300D\u3092\u4F7F\u3046\u3002",
       {"\u30D1\u30C3\u30B1\u30FC\u30B8", "\u3092\u4F7F\u3046"}},
      {"copyright, arrow, times, emoji", "\u00A92024 a\u2192b 3\u00D74 x\U0001F600y", {"2024", "a", "b", "3", "4", "x", "y"}},
      {"joiners and soft hyphen stay inside", "ab\u200Dcd ef\u200Cgh soft\u00ADware", {"ab\u200Dcd", "ef\u200Cgh", "soft\u00ADware"}},
      {"marks and other digits stay inside", "e\u0301t\u00E9 x\u00B2 \u2460th \u0915\u093F", {"e\u0301t\u00E9", "x\u00B2", "\u2460th", "\u0915\u093F"}},
      {"private use stays inside", "a\uE000b", {"a\uE000b"}},
      {"bytes that are not UTF-8 stay inside", "ab\xFF\xC0\x80" "cd \xE2\x80" "x \xE2\x80", {"ab\xFF\xC0\x80" "cd", "\xE2\x80" "x", "\xE2\x80"}},
      {"a surrogate encoded is not a character", "a\xED\xA0\x80" "b", {"a\xED\xA0\x80" "b"}},
      {"only separators", "\u00B6 \u201C\u201D\u3000\u2014", {}},
      // clang-format on
  };
  for (const auto& c : cases) {
    // A new vector for each case, since SplitWords appends to what is there.
    std::vector<std::string> words;
    SplitWords(c.text, words);
    EXPECT_EQ(words, c.words) << c.what;
  }
}

// The whole range of code points, as the rule classes them, against what they are.
TEST(StrSepStrTest, CodePointsBeyondAsciiByGeneralCategory) {
  // Neighbours can differ: U+00D7, the multiplication sign, separates although letters surround
  // it, and U+3005 does not although U+3001 does. U+00AD is a format character and stays inside
  // words, while U+00A0 is a space and ends them.
  const struct {
    char32_t c;
    bool separator;
  } cases[] = {
      {0x80, false},   {0x9F, false},     {0xA0, true},    {0xA9, true},    {0xAA, false},   {0xAD, false},
      {0xB2, false},   {0xB5, false},     {0xB6, true},    {0xBF, true},    {0xC0, false},   {0xD7, true},
      {0xF7, true},    {0x2C2, true},     {0x301, false},  {0x5BE, true},   {0x2000, true},  {0x200B, false},
      {0x200D, false}, {0x2019, true},    {0x2028, true},  {0x20AC, true},  {0x2192, true},  {0x2460, false},
      {0x3000, true},  {0x3001, true},    {0x3005, false}, {0x300C, true},  {0x30FC, false}, {0x4E00, false},
      {0xE000, false}, {0xFEFF, false},   {0xFF01, true},  {0xFF10, false}, {0xFF21, false}, {0xFFFD, true},
      {0x1F600, true}, {0x10FFFF, false},
  };
  // The cast is needed because C++20 deletes the operator that would write a char32_t to a narrow
  // stream.
  for (const auto& c : cases) EXPECT_EQ(IsSeparatorCodePoint(c.c), c.separator) << std::hex << "U+" << uint32_t{c.c};
}

TEST(StrSepStrTest, FirstSeparatorPosAndTrim) {
  struct Case {
    std::string text;
    // Counted from one, with 0 for no separator: the comma in "ab,cd" is at 3, and a text that
    // starts with a separator gives 1.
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
    // The position refers to the untrimmed text, so " ;ab;; " gives 1 even though its trimmed form
    // has no separator.
    EXPECT_EQ(FirstSeparatorPos(c.text), c.first_pos) << c.text;
    EXPECT_EQ(TrimSeparators(c.text), c.trimmed) << c.text;
  }
}

TEST(StrSepStrTest, SplitWordsKeepsOrderAndRepetitionsAndFoldsOnlyAsciiLetters) {
  std::vector<std::string> words;
  SplitWords("Hello, World -- hello again!", words);
  EXPECT_THAT(words, ElementsAre("hello", "world", "hello", "again"));

  words.clear();
  // A lone C9 byte is not valid UTF-8 here, so it is left alone and only ABC changes. É written in
  // proper UTF-8 does fold, as the last test shows.
  SplitWords("\xC9t\xC9 ABC", words);
  EXPECT_THAT(words, ElementsAre("\xC9t\xC9", "abc"));

  // Text without a word must leave the vector as it was, neither emptied nor given an empty
  // string.
  words.assign({"kept"});
  SplitWords(" ... ", words);
  EXPECT_THAT(words, ElementsAre("kept"));
}

// The one-pass cutter must give the same words as the stepwise rule built from
// TrimSeparators and FirstSeparatorPos.
TEST(StrSepStrTest, OnePassCutMatchesStepwiseRule) {
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  // Characters of one to four bytes, separators and not, and pieces of characters.
  // clang-format off
  const std::vector<std::string> alphabet = {
      "a", "Z", "9", " ", ".", ",", "-", "\r", "\n", "\t", "\x01", "&", "_",  // ASCII
      "\x80", "\xFF", "\xE2", "\xE2\x80", "\xF0\x9F\x98",                 // not UTF-8
      "\xC3\xA9", "\xE2\x80\x8D", "\xE6\x97\xA5",                          // é, ZWJ, 日
      "\xC2\xB6", "\xC2\xA0", "\xE2\x80\x9C", "\xE2\x80\x94", "\xE3\x80\x82", "\xF0\x9F\x98\x80"};  // ¶ NBSP “ — 。 😀
  // clang-format on
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int length = static_cast<int>(rng() % 24);
    // Pieces may join into whole characters: E2 80 followed by the single byte 80 makes U+2000, a
    // space that separates. A length of 0 gives the empty text.
    for (int i = 0; i < length; ++i) text += alphabet[rng() % alphabet.size()];

    // Stepping back gives the characters stepping forward gives.
    for (size_t i = 0; i < text.size();) {
      const WordChar forward = CharAt(text, i);
      // Starts from the end of the character just read, so it has to find the same start. This
      // matters most among broken sequences, where the length cannot be told from one byte.
      const WordChar back = CharBefore(text, i + forward.length);
      ASSERT_EQ(back.length, forward.length) << "at " << i << " in " << testing::PrintToString(text);
      ASSERT_EQ(back.separator, forward.separator) << "at " << i << " in " << testing::PrintToString(text);
      i += forward.length;
    }

    std::vector<std::string> stepwise;
    // Trimming first means the text never starts with a separator, so the position found below is
    // never 1 and no empty word arises.
    std::string_view s = TrimSeparators(text);
    while (!s.empty()) {
      size_t p = FirstSeparatorPos(s);
      if (p > 0) {
        // The position counts from one, so the word has p - 1 bytes. For "ab, cd" p is 3: "ab" is
        // stored, ", cd" is trimmed to "cd", and the next round finds no separator and takes the
        // rest.
        stepwise.emplace_back(s.substr(0, p - 1));
        s = TrimSeparators(s.substr(p - 1));
      } else {
        stepwise.emplace_back(s);
        s = {};
      }
      // Folded only after the cut, because folding can change the number of bytes and positions
      // refer to the text as written.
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
  // The result can be shorter than the input: the Kelvin sign goes from three bytes to one, so
  // offsets into the text do not carry over to the folded form.
  for (const auto& c : cases) EXPECT_EQ(FoldWordCase(c.text), c.folded) << c.text;
  std::vector<std::string> words;
  // Shows that SplitWords folds beyond ASCII too, and that both forms of é come out as the same
  // bytes.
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
