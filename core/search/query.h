// A search query as terms (words and quoted phrases), folded for search, and the rule by which a
// query word matches a word of the book.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet::search {

// One term of a query: a single word, or the words of a quoted phrase that must stand in this
// order. Words are folded for search (case and diacritics) and never empty.
struct QueryTerm {
  std::vector<std::string> words;
  bool phrase = false;  // quoted and more than one word
};

// Cuts a query into terms. Text between a pair of double quotation marks is one phrase; a quote
// without its pair is a separator like any other. Outside quotes every word is a term of its own.
// Repetitions are kept, as the query gives them.
std::vector<QueryTerm> ParseQuery(std::string_view query);

// Every word of the terms, in query order.
std::vector<std::string> QueryWords(const std::vector<QueryTerm>& terms);

// Whether a folded query word matches a folded word of the book. With whole words the words must
// be equal, or the query word must stand apart inside the book's word between Han, Hiragana or
// Katakana letters or their punctuation (stands_apart_in_cjk_text); a query word written in those
// scripts, which put no spaces between words, matches anywhere inside. Without whole words it
// matches anywhere inside. `at` receives the byte position of the match inside the book's word.
bool WordMatches(std::string_view query_word, std::string_view book_word, bool whole_words, size_t* at = nullptr);

// Whether bytes [at, at + length) of a book's word are a whole-word match of a query word that
// holds no Han or kana: the whole word, or a part standing apart in CJK text.
bool WholeWordAt(std::string_view book_word, size_t at, size_t length);

// Whether a folded query word is matched inside longer words even with whole words on.
bool MatchesInsideWords(std::string_view query_word, bool whole_words);

}  // namespace quillet::search
