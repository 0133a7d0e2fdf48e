// Relevance order of the pages a query finds.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/search/book_index.h"
#include "core/search/query.h"

namespace quillet::search {

// What a page's place in the relevance order rests on, most important first.
struct PageRelevance {
  uint32_t page = 0;
  int title_terms = 0;  // terms found in the page's title
  int held_terms = 0;   // terms the page holds
  double weight = 0;    // BM25: terms held often, rare terms and short pages weigh most
};

// Whether a title holds the term: its words, folded, matched by WordMatches (a phrase on
// consecutive words of the title).
bool TitleHolds(std::string_view title, const QueryTerm& term, bool whole_words);

// The relevance of each page of `pages` for the terms.
std::vector<PageRelevance> Relevance(const BookIndex& index, const std::vector<QueryTerm>& terms, bool whole_words,
                                     const std::vector<uint32_t>& pages);

// True when a ranks before b: more title terms, then more held terms, then more weight; equal
// pages keep their order.
bool RanksBefore(const PageRelevance& a, const PageRelevance& b);

}  // namespace quillet::search
