// Relevance of pages: title hits, the terms a page holds, and a BM25 weight of each (how often the
// page holds it, against its length and how rare the term is).
#include "core/search/rank.h"

#include <cmath>

#include "core/html/str_sep_str.h"
#include "core/text/search_fold.h"

namespace quillet::search {
namespace {

// BM25's usual constants: how fast a term's weight saturates and how much page length counts.
constexpr double kK1 = 1.2;
constexpr double kB = 0.75;

}  // namespace

bool TitleHolds(std::string_view title, const QueryTerm& term, bool whole_words) {
  std::vector<std::string> words;
  html::ForEachWord(title, [&words](std::string_view word) { words.push_back(text::fold_for_search(word)); });
  if (term.words.empty() || words.size() < term.words.size()) return false;
  for (size_t at = 0; at + term.words.size() <= words.size(); ++at) {
    bool all = true;
    for (size_t i = 0; i < term.words.size() && all; ++i) all = WordMatches(term.words[i], words[at + i], whole_words);
    if (all) return true;
  }
  return false;
}

std::vector<PageRelevance> Relevance(const BookIndex& index, const std::vector<QueryTerm>& terms, bool whole_words,
                                     const std::vector<uint32_t>& pages) {
  std::vector<PageRelevance> relevance;
  relevance.reserve(pages.size());
  for (uint32_t page : pages) relevance.push_back(PageRelevance{page, 0, 0, 0});
  const double page_count = static_cast<double>(index.PageCount());
  const double average_length = index.AveragePageLength();
  for (const QueryTerm& term : terms) {
    const std::vector<uint32_t> frequencies = index.TermFrequencies(term, whole_words);
    double holding = 0;
    for (uint32_t frequency : frequencies) holding += frequency > 0;
    const double idf = std::log(1.0 + (page_count - holding + 0.5) / (holding + 0.5));
    for (PageRelevance& r : relevance) {
      if (TitleHolds(index.Title(r.page), term, whole_words)) ++r.title_terms;
      const double frequency = frequencies[r.page];
      if (frequency == 0) continue;
      ++r.held_terms;
      const double length = average_length > 0 ? index.PageLength(r.page) / average_length : 1.0;
      r.weight += idf * frequency * (kK1 + 1) / (frequency + kK1 * (1 - kB + kB * length));
    }
  }
  return relevance;
}

bool RanksBefore(const PageRelevance& a, const PageRelevance& b) {
  if (a.title_terms != b.title_terms) return a.title_terms > b.title_terms;
  if (a.held_terms != b.held_terms) return a.held_terms > b.held_terms;
  return a.weight > b.weight;
}

}  // namespace quillet::search
