// Sorting, locating and filtering search results, and replacing the highlight state.
#include "core/search/do_search.h"

#include <algorithm>

#include "core/base/ascii.h"
#include "core/html/str_sep_str.h"

namespace quillet::search {
namespace {

// Case-insensitive title order: A to Z compare as a to z, every other byte by its value.
bool TitleLess(const SearchResult& a, const SearchResult& b) {
  return std::lexicographical_compare(a.title.begin(), a.title.end(), b.title.begin(), b.title.end(), [](char x, char y) {
    return static_cast<unsigned char>(ascii_lower(x)) < static_cast<unsigned char>(ascii_lower(y));
  });
}

}  // namespace

bool QueryHasWords(std::string_view query) { return !html::TrimSeparators(query).empty(); }

std::string EntryLocation(std::string_view entry_path) {
  std::string location = "quillet://";
  location.append(entry_path);
  std::replace(location.begin(), location.end(), '\\', '/');
  return location;
}

bool IsHiddenFromMainPane(std::string_view location, std::string_view contents_area) {
  std::string folded = ascii_lower(location);
  std::string area = ascii_lower(contents_area);
  if (!area.empty() && folded.find(area) != std::string::npos) return true;
  return folded.find("quillet://controlbar/") != std::string::npos ||
         folded.find("quillet://search/") != std::string::npos || folded == "quillet://data/init.html" ||
         folded == "quillet://data/notexist.html";
}

Result<std::vector<SearchResult>> DoSearch(std::string_view query, const SearchOptions& options,
                                           const BookIndex* index, const EntryPathFn& entry_path,
                                           HighlightState& highlight) {
  std::vector<SearchResult> results;
  if (index != nullptr) {
    std::vector<IndexResult> found;
    SearchIndex(query, *index, found, options.whole_words, options.all_words);
    results.reserve(found.size());
    for (IndexResult& hit : found) results.push_back(SearchResult{std::move(hit.title), {}, hit.entry});
  }
  std::stable_sort(results.begin(), results.end(), TitleLess);
  for (SearchResult& result : results) {
    std::string path = entry_path(static_cast<uint32_t>(result.entry));
    if (path.empty()) {
      return make_error(ErrorCode::Corrupt, "the search index names an entry that is not in the archive",
                        "entry " + std::to_string(result.entry));
    }
    result.location = EntryLocation(path);
  }
  if (options.browser_pages_only) {
    std::erase_if(results, [&options](const SearchResult& r) { return IsHiddenFromMainPane(r.location, options.contents_area); });
  }
  HighlightState next;
  html::SplitWords(query, next.words);
  next.whole_words = options.whole_words;
  next.hits = options.highlight;
  highlight = std::move(next);
  return results;
}

}  // namespace quillet::search
