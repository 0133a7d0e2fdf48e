// Query terms and the word matching rule.
#include "core/search/query.h"

#include <algorithm>

#include "core/html/str_sep_str.h"
#include "core/text/search_fold.h"

namespace quillet::search {
namespace {

// Turns query text into folded terms and decides whether a folded query word matches a folded book
// word. ParseQuery cuts at quotation marks and sends each piece through AddWords, which drops
// words that fold to nothing, so no term holds an empty word. WordMatches then searches for plain
// substrings or, when MatchesInsideWords says no, tests candidate positions with WholeWordAt.
void AddWords(std::string_view text, std::vector<std::string>& words) {
  html::ForEachWord(text, [&words](std::string_view word) {
    std::string folded = text::fold_for_search(word);
    if (!folded.empty()) words.push_back(std::move(folded));
  });
}

}  // namespace

std::vector<QueryTerm> ParseQuery(std::string_view query) {
  std::vector<QueryTerm> terms;
  auto add_loose = [&terms](std::string_view text) {
    std::vector<std::string> words;
    AddWords(text, words);
    for (std::string& word : words) terms.push_back(QueryTerm{{std::move(word)}, false});
  };
  size_t at = 0;
  while (at < query.size()) {
    size_t open = query.find('"', at);
    // With no opening quote left, close becomes npos too, so the one test below covers both that
    // case and a quote without its pair.
    size_t close = open == std::string_view::npos ? open : query.find('"', open + 1);
    if (close == std::string_view::npos) {
      add_loose(query.substr(at));
      break;
    }
    add_loose(query.substr(at, open - at));
    QueryTerm phrase;
    AddWords(query.substr(open + 1, close - open - 1), phrase.words);
    // A single quoted word becomes an ordinary word term, and an empty pair of quotes adds no
    // term.
    phrase.phrase = phrase.words.size() > 1;
    if (!phrase.words.empty()) terms.push_back(std::move(phrase));
    at = close + 1;
  }
  return terms;
}

std::vector<std::string> QueryWords(const std::vector<QueryTerm>& terms) {
  std::vector<std::string> words;
  for (const QueryTerm& term : terms) words.insert(words.end(), term.words.begin(), term.words.end());
  return words;
}

bool MatchesInsideWords(std::string_view query_word, bool whole_words) {
  return !whole_words || text::has_han_or_kana(query_word);
}

bool WholeWordAt(std::string_view book_word, size_t at, size_t length) {
  if (at == 0 && length == book_word.size()) return true;
  return text::stands_apart_in_cjk_text(book_word, at, at + length);
}

bool WordMatches(std::string_view query_word, std::string_view book_word, bool whole_words, size_t* at) {
  if (query_word.empty()) return false;
  size_t found = 0;
  if (MatchesInsideWords(query_word, whole_words)) {
    found = book_word.find(query_word);
  } else if (book_word != query_word) {
    // Only a word holding letters beyond ASCII can hold CJK text around the query word.
    const bool ascii = std::all_of(book_word.begin(), book_word.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) return false;
    found = book_word.find(query_word);
    // A failed position does not end the search: for "ab" in "abcコab", byte 0 fails because "c"
    // follows, and byte 6 passes.
    while (found != std::string_view::npos && !WholeWordAt(book_word, found, query_word.size()))
      found = book_word.find(query_word, found + 1);
  }
  if (found == std::string_view::npos) return false;
  if (at) *at = found;
  return true;
}

}  // namespace quillet::search
