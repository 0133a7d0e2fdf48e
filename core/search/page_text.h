// Where a query's words stand in a page's text: the hits that snippets mark, and whether quoted
// phrases occur in order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/endian.h"
#include "core/search/query.h"

namespace quillet::search {

// The text a reader sees of a stored page, as the compiler's page parser reads it for the index.
std::string VisibleText(ByteView page);

// A byte range [begin, end) of a text.
struct TextHit {
  size_t begin = 0;
  size_t end = 0;
};

// The words of a text with their positions and their search folding.
class TextWords {
 public:
  explicit TextWords(std::string_view text);
  size_t size() const { return m_folded.size(); }

  // Hits of the terms in text order, at most `limit`: a word term where a word matches it
  // (WordMatches), a phrase where its words match consecutive words. A match inside a word covers
  // the matched letters when folding kept the word's length, else the whole word.
  std::vector<TextHit> Hits(const std::vector<QueryTerm>& terms, bool whole_words, size_t limit = SIZE_MAX,
                            size_t from_word = 0, size_t to_word = SIZE_MAX) const;
  // For each term, whether it occurs.
  std::vector<bool> Held(const std::vector<QueryTerm>& terms, bool whole_words) const;
  // The first word that starts at or after a byte position.
  size_t WordFrom(size_t position) const;

 private:
  bool MatchAt(const QueryTerm& term, size_t word, bool whole_words, TextHit& hit) const;

  std::string_view m_text;
  std::vector<TextHit> m_spans;
  std::vector<std::string> m_folded;
};

// Text around a hit, blanks collapsed, with the hits inside it marked.
struct Snippet {
  std::string text;
  std::vector<TextHit> marks;  // ranges of `text`, ascending, not overlapping
};

// The snippet of a text around its first hit: about `width` bytes, starting a little before the
// hit, cut at word boundaries, with "..." where text was cut off. Without hits: the start of the
// text. Every hit inside the snippet is marked.
Snippet MakeSnippet(std::string_view text, const std::vector<QueryTerm>& terms, bool whole_words, size_t width = 180);

// The snippet as HTML: text escaped, marks as <mark> elements.
std::string SnippetHtml(const Snippet& snippet);
// The snippet as plain text with each mark between `open` and `close`.
std::string SnippetMarked(const Snippet& snippet, std::string_view open, std::string_view close);

}  // namespace quillet::search
