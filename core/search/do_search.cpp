// Sorting, locating and filtering search results, and replacing the highlight state.
#include "core/search/do_search.h"

#include <algorithm>

#include "core/base/ascii.h"
#include "core/html/str_sep_str.h"
#include "core/search/page_text.h"
#include "core/search/rank.h"

namespace quillet::search {
namespace {

// Case-insensitive title order: A to Z compare as a to z, every other byte by its value.
bool TitleLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Compared as unsigned, since plain char may be signed and would then put bytes from 0x80 up,
    // as in UTF-8 titles, before every ASCII letter.
    return static_cast<unsigned char>(ascii_lower(x)) < static_cast<unsigned char>(ascii_lower(y));
  });
}

// Tells DoSearch whether page text has to be read at all: a query of plain words is settled by the
// index alone.
bool HasPhrase(const std::vector<QueryTerm>& terms) {
  return std::any_of(terms.begin(), terms.end(), [](const QueryTerm& t) { return t.phrase; });
}

// Keeps the pages whose text holds the phrases in order: every term with all words, one with any.
Status KeepPhrasePages(const BookIndex& index, const std::vector<QueryTerm>& terms, const SearchOptions& options,
                       const PageTextFn& page_text, std::vector<uint32_t>& pages) {
  std::vector<uint32_t> kept;
  for (uint32_t page : pages) {
    // The index numbers pages, while the text is fetched by archive entry, hence the translation
    // through Entry. The first page that fails to read ends the search, with the caller's list
    // still untouched.
    auto text = page_text(static_cast<uint32_t>(index.Entry(page)));
    if (!text) return text.error();
    // One flag per term, in the order of the terms. Plain words are checked against the text again
    // along with the phrases, so for the query "red fox" den with any word, a page that holds both
    // red and fox but apart stays only if den is in its text.
    std::vector<bool> held = TextWords(*text).Held(terms, options.whole_words);
    bool keep = options.all_words ? std::all_of(held.begin(), held.end(), [](bool h) { return h; })
                                  : std::any_of(held.begin(), held.end(), [](bool h) { return h; });
    if (keep) kept.push_back(page);
  }
  pages = std::move(kept);
  return {};
}

// The pages in the options' order.
std::vector<uint32_t> Ordered(const BookIndex& index, const std::vector<QueryTerm>& terms, const SearchOptions& options,
                              std::vector<uint32_t> pages) {
  auto by_title = [&index](uint32_t a, uint32_t b) { return TitleLess(index.Title(a), index.Title(b)); };
  // MatchPages gives ascending page numbers, and the stable sort keeps that order among equal
  // titles. Ranking starts from this title order too.
  std::stable_sort(pages.begin(), pages.end(), by_title);
  if (options.order == ResultOrder::Title) return pages;
  std::vector<PageRelevance> relevance = Relevance(index, terms, options.whole_words, pages);
  std::stable_sort(relevance.begin(), relevance.end(), RanksBefore);
  // Reads one relevance entry per page, so Relevance must return as many entries as it was given
  // pages.
  for (size_t i = 0; i < pages.size(); ++i) pages[i] = relevance[i].page;
  return pages;
}

}  // namespace

bool QueryHasWords(std::string_view query) { return !html::TrimSeparators(query).empty(); }

std::string EntryLocation(std::string_view entry_path) {
  std::string location = "quillet://";
  for (const char c : entry_path) {
    // "%", "#" and "?" would start an escape, a fragment or a query; the viewer decodes the escape
    // back, so the address names the entry's own name.
    if (c == '%' || c == '#' || c == '?') {
      // The two hex digits are the high and low half of the byte: "#" is 0x23, so it becomes
      // "%23".
      static constexpr char kHex[] = "0123456789ABCDEF";
      location += '%';
      location += kHex[static_cast<unsigned char>(c) >> 4];
      location += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      location += c == '\\' ? '/' : c;
    }
  }
  return location;
}

bool IsHiddenFromMainPane(std::string_view location, std::string_view contents_area) {
  std::string folded = ascii_lower(location);
  std::string area = ascii_lower(contents_area);
  // An empty string is found in every string, so without the first test an empty contents area
  // would hide every page.
  if (!area.empty() && folded.find(area) != std::string::npos) return true;
  // The first two prefixes count anywhere in the address, the two data pages only as the whole
  // address. The literals must stay lower case because they are compared with the folded address.
  return folded.find("quillet://controlbar/") != std::string::npos ||
         folded.find("quillet://search/") != std::string::npos || folded == "quillet://data/init.html" ||
         folded == "quillet://data/notexist.html";
}

Result<std::vector<SearchResult>> DoSearch(std::string_view query, const SearchOptions& options, const BookIndex* index,
                                           const EntryPathFn& entry_path, HighlightState& highlight,
                                           const PageTextFn& page_text) {
  std::vector<SearchResult> results;
  const std::vector<QueryTerm> terms = ParseQuery(query);
  if (index != nullptr) {
    std::vector<uint32_t> pages = index->MatchPages(terms, options.whole_words, options.all_words);
    // Runs before ordering, so pages dropped here are neither sorted nor ranked.
    if (page_text && HasPhrase(terms)) QUILLET_TRY(KeepPhrasePages(*index, terms, options, page_text, pages));
    pages = Ordered(*index, terms, options, std::move(pages));
    results.reserve(pages.size());
    for (uint32_t page : pages)
      results.push_back(SearchResult{std::string(index->Title(page)), {}, index->Entry(page)});
  }
  for (SearchResult& result : results) {
    // Every result is resolved before the filter below, which needs the location. One entry
    // without a path therefore fails the whole search.
    std::string path = entry_path(static_cast<uint32_t>(result.entry));
    if (path.empty()) {
      return make_error(ErrorCode::Corrupt, "the search index names an entry that is not in the archive",
                        "entry " + std::to_string(result.entry));
    }
    result.location = EntryLocation(path);
  }
  if (options.browser_pages_only) {
    std::erase_if(
        results, [&options](const SearchResult& r) { return IsHiddenFromMainPane(r.location, options.contents_area); });
  }
  // Built aside and moved in after the last error return, so a failed search leaves the old
  // highlight whole. A search that finds nothing, or has no index, still replaces it.
  HighlightState next;
  next.terms = terms;
  next.words = QueryWords(terms);
  next.whole_words = options.whole_words;
  next.hits = options.highlight;
  highlight = std::move(next);
  return results;
}

}  // namespace quillet::search
