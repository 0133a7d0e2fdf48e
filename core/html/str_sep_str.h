// The word-cutting rule shared by page indexing, queries, ranking and hit finding: separators,
// trimming, words.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::html {

// The 36 ASCII characters that end a word: the ASCII punctuation and symbols and the blanks space,
// CR, LF and TAB. The other ASCII bytes (letters, digits, other control bytes) are word characters.
inline constexpr std::string_view Separators = ".,<>?/`~!@#$%^&*()[]{}-_=+\\|'\";: \r\n\t";

// The word rule: a character ends a word when it is one of the ASCII Separators, or a character
// from U+0080 up whose Unicode general category is punctuation (P*), symbol (S*) or separator
// (Z*): curly quotes, dashes, the pilcrow, the no-break and ideographic spaces, the Japanese
// brackets and full stop, the copyright sign, arrows. Everything else is part of a word: letters,
// marks, digits, format characters (the joiners, the soft hyphen), control bytes and bytes that
// are not well-formed UTF-8 (each such byte is a character of its own). Page indexing, query
// splitting, title ranking and hit finding all cut words through the functions below.
bool IsSeparatorCodePoint(char32_t c);

// The same rule as a regular-expression class (JavaScript with the "u" flag) that matches one
// separator, for patterns run in a page.
inline constexpr std::string_view kSeparatorClassPattern = "[\\p{P}\\p{S}\\p{Z}\\t\\n\\r]";

// One character of UTF-8 text as the word rule sees it.
struct WordChar {
  size_t length;   // its bytes, at least 1
  bool separator;  // whether it ends a word
};

namespace detail {
constexpr std::array<unsigned char, 256> MakeByteClassTable() {
  std::array<unsigned char, 256> table{};
  for (char c : Separators) table[static_cast<unsigned char>(c)] = 1;
  for (int b = 0x80; b < 0x100; ++b) table[b] = 2;  // the lead of a longer character: look it up
  return table;
}
// 0: an ASCII word character, 1: an ASCII separator, 2: a byte from 0x80 up.
inline constexpr std::array<unsigned char, 256> kByteClass = MakeByteClassTable();

WordChar WideCharAt(const char* p, const char* end);
}  // namespace detail

// The character that starts at p (p < end). ASCII takes a table look-up; only the bytes from 0x80
// up are decoded.
inline WordChar CharAt(const char* p, const char* end) {
  const unsigned char kind = detail::kByteClass[static_cast<unsigned char>(*p)];
  if (kind < 2) return WordChar{1, kind == 1};
  return detail::WideCharAt(p, end);
}
inline WordChar CharAt(std::string_view text, size_t i) { return CharAt(text.data() + i, text.data() + text.size()); }

// The character that ends just before byte i of the text (0 < i <= text.size()): the character
// that CharAt, stepping from the start of the text, would give there.
WordChar CharBefore(std::string_view text, size_t i);

// Whether the character at byte i ends a word; false at the end of the text.
inline bool SeparatorAt(std::string_view text, size_t i) { return i < text.size() && CharAt(text, i).separator; }
// Whether the character that ends before byte i ends a word; false at the start of the text.
inline bool SeparatorBefore(std::string_view text, size_t i) { return i > 0 && CharBefore(text, i).separator; }

// 1-based position of the first byte of the first separator in `text`, 0 when there is none.
size_t FirstSeparatorPos(std::string_view text);

// `text` without leading and trailing separators; empty when it holds nothing else.
std::string_view TrimSeparators(std::string_view text);

// Letter case of words: the text with every letter folded by Unicode simple case folding (page
// text and queries are UTF-8; "É" and "é" fold alike, so do "K" and the Kelvin sign). A to Z fold
// to a to z; bytes that are not valid UTF-8 stay as they are. Indexing and query splitting both
// fold this way, so they always agree.
void FoldWordCase(std::string_view text, std::string& out);
std::string FoldWordCase(std::string_view text);

// Calls on_word(std::string_view) for each maximal run of word characters, in text order, unfolded.
// This is the same cut as repeated FirstSeparatorPos/TrimSeparators, done in one pass.
template <class OnWord>
void ForEachWord(std::string_view text, OnWord&& on_word) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    for (WordChar c{}; p < end && (c = CharAt(p, end)).separator;) p += c.length;
    const char* start = p;
    for (WordChar c{}; p < end && !(c = CharAt(p, end)).separator;) p += c.length;
    if (p > start) on_word(std::string_view(start, static_cast<size_t>(p - start)));
  }
}

// Appends the words of `text`, case-folded (FoldWordCase), to `list` in text order, repetitions
// kept. No word is ever empty.
void SplitWords(std::string_view text, std::vector<std::string>& list);

}  // namespace quillet::html
