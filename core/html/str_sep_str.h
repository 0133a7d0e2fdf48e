// The word-cutting rule shared by page indexing and query splitting: separators, trimming, words.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::html {

// The 36 bytes that end a word: punctuation, symbols and the blanks space, CR, LF and TAB.
// Every other byte (letters, digits, other control bytes, all bytes from 0x80 up) is part of a word.
inline constexpr std::string_view Separators = ".,<>?/`~!@#$%^&*()[]{}-_=+\\|'\";: \r\n\t";

namespace detail {
constexpr std::array<bool, 256> MakeSeparatorTable() {
  std::array<bool, 256> table{};
  for (char c : Separators) table[static_cast<unsigned char>(c)] = true;
  return table;
}
inline constexpr std::array<bool, 256> kSeparatorTable = MakeSeparatorTable();
}  // namespace detail

inline bool IsSeparator(unsigned char c) { return detail::kSeparatorTable[c]; }
inline bool IsSeparator(char c) { return IsSeparator(static_cast<unsigned char>(c)); }

// 1-based position of the first separator in `text`, 0 when there is none.
size_t FirstSeparatorPos(std::string_view text);

// `text` without leading and trailing separators; empty when it holds nothing else.
std::string_view TrimSeparators(std::string_view text);

// Letter case of words: the text with every letter folded by Unicode simple case folding (page
// text and queries are UTF-8; "É" and "é" fold alike, so do "K" and the Kelvin sign). A to Z fold
// to a to z; bytes that are not valid UTF-8 stay as they are. Indexing and query splitting both
// fold this way, so they always agree.
void FoldWordCase(std::string_view text, std::string& out);
std::string FoldWordCase(std::string_view text);

// Calls on_word(std::string_view) for each maximal run of word bytes, in text order, unfolded.
// This is the same cut as repeated FirstSeparatorPos/TrimSeparators, done in one pass.
template <class OnWord>
void ForEachWord(std::string_view text, OnWord&& on_word) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && IsSeparator(*p)) ++p;
    const char* start = p;
    while (p < end && !IsSeparator(*p)) ++p;
    if (p > start) on_word(std::string_view(start, static_cast<size_t>(p - start)));
  }
}

// Appends the words of `text`, case-folded (FoldWordCase), to `list` in text order, repetitions
// kept. No word is ever empty.
void SplitWords(std::string_view text, std::vector<std::string>& list);

}  // namespace quillet::html
