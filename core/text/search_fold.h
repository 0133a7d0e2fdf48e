// Folding for search: words compare without regard to letter case and diacritics, and the
// scripts written without spaces between words are told apart.
#pragma once

#include <string>
#include <string_view>

namespace quillet::text {

// A fold result that means "no letter": combining marks that diacritic folding removes.
inline constexpr char32_t kNoLetter = 0;

// The base letter of a Latin, Greek or Cyrillic letter with diacritics ("é" gives "e", "Ø" gives
// "O", "ǻ" gives "a", "ё" gives "е"); kNoLetter for the combining marks such letters carry when
// written decomposed ("e" followed by U+0301); every other value unchanged. Marks of other
// scripts stay: a Japanese voiced mark makes another letter. Generated at build time from the
// build machine's Unicode data.
char32_t fold_diacritic(char32_t c);

// True for letters of the Han, Hiragana and Katakana scripts, which are written without spaces
// between words.
bool is_han_or_kana(char32_t c);

// True for the characters that end a word written next to Han, Hiragana or Katakana text: those
// letters themselves, and the punctuation of those scripts (ideographic full stop and comma,
// brackets, full-width punctuation). A Latin word in Japanese text often stands between them
// with no space ("dpkgコマンド", "zebrafish。").
bool is_cjk_word_boundary(char32_t c);

// Whether bytes [begin, end) of a UTF-8 word stand as a word of their own inside it: at each side
// the word's edge or a character for which is_cjk_word_boundary holds.
bool stands_apart_in_cjk_text(std::string_view word, size_t begin, size_t end);

// True when the UTF-8 text holds a Han, Hiragana or Katakana letter.
bool has_han_or_kana(std::string_view text);

// The UTF-8 text with every letter case-folded (simple case folding) and then folded of its
// diacritics; combining marks removed by the fold are dropped. Bytes that are not well-formed
// UTF-8 stay as they are. Both sides of every search comparison go through this fold.
void fold_for_search(std::string_view text, std::string& out);
std::string fold_for_search(std::string_view text);
// The first byte at or after `from` that fold_for_search may change (an ASCII capital or any byte
// above ASCII), or npos: a text without one folds to itself, as most words of an index do.
size_t find_byte_fold_changes(std::string_view text, size_t from = 0);

}  // namespace quillet::text
