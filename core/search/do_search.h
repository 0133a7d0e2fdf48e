// DoSearch: a query against a book's index, turned into sorted, filtered results with locations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/search/book_index.h"
#include "core/search/query.h"

namespace quillet::search {

// What the last query asks the viewer to highlight. The viewer owns one for the whole process
// and hands it to every DoSearch; pages read it when they finish loading.
struct HighlightState {
  std::vector<std::string> words;  // the query's words, folded for search, in query order, repetitions kept
  bool whole_words = false;
  bool hits = false;             // highlight hits in pages shown from now on
  std::vector<QueryTerm> terms;  // the same words as terms: quoted phrases kept together
};

// The order of results: by title (ignoring case), or by relevance (rank.h).
enum class ResultOrder { Title, Rank };

struct SearchOptions {
  bool browser_pages_only = true;  // leave out pages that are never shown in the main pane
  bool all_words = true;
  bool whole_words = false;
  bool highlight = false;
  std::string contents_area;  // the contents pane's address prefix; empty removes nothing
  ResultOrder order = ResultOrder::Title;
};

struct SearchResult {
  std::string title;
  std::string location;  // "quillet://" + archive path with "/" separators
  int entry = 0;
};

// The visible text of the page stored in an entry (VisibleText of its bytes).
using PageTextFn = std::function<Result<std::string>(uint32_t entry)>;

// The archive path of an entry ("\" separators); empty when there is no such entry.
using EntryPathFn = std::function<std::string(uint32_t entry)>;

// The address of an archive entry: "quillet://" followed by its path with "\" made "/", letters
// and blanks as written, and "%", "#" and "?" escaped so that the address opens that entry.
std::string EntryLocation(std::string_view entry_path);

// True for addresses of pages the main pane never shows: contents pages, control-bar and search
// pages, the start page and the not-found page. Compared with A to Z folded.
bool IsHiddenFromMainPane(std::string_view location, std::string_view contents_area);

// False for a query with no words (empty, or separators only): it finds nothing whatever the
// index holds, so it needs no index, not even a sound one.
bool QueryHasWords(std::string_view query);

// Runs `query` on `index` (null: the book has no index, so nothing is found), orders the results
// (by title ignoring case, equal titles in page order; or by relevance, equal relevance in title
// order), gives each its location, drops hidden pages when asked, and then replaces `highlight`.
// A quoted phrase must stand in order in the page's text, which `page_text` gives; without it a
// phrase asks only for its words. On error (an entry the archive does not hold, a page that
// cannot be read) `highlight` is left as it was.
Result<std::vector<SearchResult>> DoSearch(std::string_view query, const SearchOptions& options, const BookIndex* index,
                                           const EntryPathFn& entry_path, HighlightState& highlight,
                                           const PageTextFn& page_text = {});

}  // namespace quillet::search
