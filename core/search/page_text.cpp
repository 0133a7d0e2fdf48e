// Page text, hits of query terms in it, and snippets around the first hit.
#include "core/search/page_text.h"

#include <algorithm>

#include "core/html/parser_optimizer.h"
#include "core/html/str_sep_str.h"
#include "core/text/search_fold.h"

namespace quillet::search {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A UTF-8 continuation byte: never the first byte of a character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string VisibleText(ByteView page) {
  html::HtmlParser parser;
  parser.ExecuteTextOnly(as_text(page));
  return parser.Text();
}

TextWords::TextWords(std::string_view text) : m_text(text) {
  html::ForEachWord(text, [this, text](std::string_view word) {
    size_t begin = static_cast<size_t>(word.data() - text.data());
    m_spans.push_back(TextHit{begin, begin + word.size()});
    m_folded.push_back(text::fold_for_search(word));
  });
}

size_t TextWords::WordFrom(size_t position) const {
  auto found = std::lower_bound(m_spans.begin(), m_spans.end(), position,
                                [](const TextHit& span, size_t at) { return span.begin < at; });
  return static_cast<size_t>(found - m_spans.begin());
}

bool TextWords::MatchAt(const QueryTerm& term, size_t word, bool whole_words, TextHit& hit) const {
  if (term.words.empty() || word + term.words.size() > m_folded.size()) return false;
  size_t at = 0;
  if (!term.phrase) {
    if (!WordMatches(term.words[0], m_folded[word], whole_words, &at)) return false;
    const TextHit& span = m_spans[word];
    const std::string& query_word = term.words[0];
    if (m_folded[word].size() == span.end - span.begin) {
      hit = TextHit{span.begin + at, span.begin + at + query_word.size()};
    } else {
      hit = span;
    }
    return true;
  }
  // A phrase: its words on consecutive words of the text, each matched by the word rule.
  for (size_t i = 0; i < term.words.size(); ++i) {
    if (!WordMatches(term.words[i], m_folded[word + i], whole_words)) return false;
  }
  hit = TextHit{m_spans[word].begin, m_spans[word + term.words.size() - 1].end};
  return true;
}

std::vector<TextHit> TextWords::Hits(const std::vector<QueryTerm>& terms, bool whole_words, size_t limit,
                                     size_t from_word, size_t to_word) const {
  std::vector<TextHit> hits;
  const size_t end = std::min(to_word, m_folded.size());
  for (size_t w = from_word; w < end && hits.size() < limit; ++w) {
    for (const QueryTerm& term : terms) {
      TextHit hit;
      if (MatchAt(term, w, whole_words, hit)) {
        hits.push_back(hit);
        break;
      }
    }
  }
  return hits;
}

std::vector<bool> TextWords::Held(const std::vector<QueryTerm>& terms, bool whole_words) const {
  std::vector<bool> held(terms.size(), false);
  size_t missing = terms.size();
  for (size_t w = 0; w < m_folded.size() && missing > 0; ++w) {
    for (size_t t = 0; t < terms.size(); ++t) {
      TextHit hit;
      if (!held[t] && MatchAt(terms[t], w, whole_words, hit)) {
        held[t] = true;
        --missing;
      }
    }
  }
  return held;
}

namespace {

// The first hit of the terms, reading a growing start of the text: pages can be long and the
// first hit is mostly near the start, so most of the text is never cut into words.
std::vector<TextHit> FirstHit(std::string_view text, const std::vector<QueryTerm>& terms, bool whole_words) {
  for (size_t length = 16384;; length *= 4) {
    // Cut at a blank so no word (and no character) is split at the end of the piece.
    size_t cut = std::min(length, text.size());
    while (cut < text.size() && cut > 0 && !IsBlank(text[cut])) --cut;
    if (cut == 0) cut = text.size();
    std::vector<TextHit> first = TextWords(text.substr(0, cut)).Hits(terms, whole_words, 1);
    if (!first.empty() || cut == text.size()) return first;
  }
}

}  // namespace

Snippet MakeSnippet(std::string_view text, const std::vector<QueryTerm>& terms, bool whole_words, size_t width) {
  std::vector<TextHit> first = FirstHit(text, terms, whole_words);
  const size_t hit_begin = first.empty() ? 0 : first[0].begin;
  const size_t hit_end = first.empty() ? 0 : first[0].end;
  // Whole characters on both sides: a curly quote or a dash beyond ASCII ends a word too.
  auto word_start = [text](size_t i) {
    return !html::SeparatorAt(text, i) && (i == 0 || html::SeparatorBefore(text, i));
  };

  // Start a little before the first hit, at the start of a word, so the hit has some context.
  size_t begin = 0;
  if (hit_begin > width / 4) {
    begin = hit_begin - width / 4;
    while (begin < hit_begin && !word_start(begin)) ++begin;
  }
  // End at a word's end, never inside the hit nor inside a UTF-8 character.
  size_t end = std::max(std::min(text.size(), begin + width), hit_end);
  while (end < text.size() && end > hit_end && !html::SeparatorAt(text, end) && !html::SeparatorBefore(text, end))
    --end;
  while (end < text.size() && IsContinuation(text[end])) ++end;

  // The hits inside the snippet, from the words of its own stretch of text.
  std::vector<TextHit> hits = TextWords(text.substr(begin, end - begin)).Hits(terms, whole_words);
  for (TextHit& hit : hits) hit = TextHit{hit.begin + begin, hit.end + begin};
  Snippet snippet;
  if (begin > 0) snippet.text = "...";
  size_t next = 0;
  size_t mark_begin = 0;
  bool blank = false;
  for (size_t i = begin; i < end; ++i) {
    if (IsBlank(text[i])) {
      blank = !snippet.text.empty();
      continue;
    }
    if (blank) snippet.text.push_back(' ');
    blank = false;
    if (next < hits.size() && i == hits[next].begin) mark_begin = snippet.text.size();
    snippet.text.push_back(text[i]);
    if (next < hits.size() && i + 1 == hits[next].end) {
      snippet.marks.push_back(TextHit{mark_begin, snippet.text.size()});
      ++next;
    }
  }
  if (end < text.size()) snippet.text += "...";
  return snippet;
}

std::string SnippetMarked(const Snippet& snippet, std::string_view open, std::string_view close) {
  std::string out;
  size_t at = 0;
  for (const TextHit& mark : snippet.marks) {
    out.append(snippet.text, at, mark.begin - at);
    out.append(open);
    out.append(snippet.text, mark.begin, mark.end - mark.begin);
    out.append(close);
    at = mark.end;
  }
  out.append(snippet.text, at);
  return out;
}

std::string SnippetHtml(const Snippet& snippet) {
  auto escape = [](std::string_view text, std::string& out) {
    for (char c : text) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
      }
    }
  };
  std::string out;
  size_t at = 0;
  std::string_view text = snippet.text;
  for (const TextHit& mark : snippet.marks) {
    escape(text.substr(at, mark.begin - at), out);
    out += "<mark>";
    escape(text.substr(mark.begin, mark.end - mark.begin), out);
    out += "</mark>";
    at = mark.end;
  }
  escape(text.substr(at), out);
  return out;
}

}  // namespace quillet::search
