// Fuzzes the search-index reader: parse the input as an index stream and run a few queries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/search/book_index.h"
#include "core/search/do_search.h"

// Parses the bytes as an index and, when that succeeds, runs six queries, one built from the
// index's own first word. MatchPages must return only page numbers below PageCount, while DoSearch
// results are dropped, so that call is tested only for crashing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillet::ByteView input(reinterpret_cast<const std::byte*>(data), size);
  auto index = quillet::search::BookIndex::Parse(input);
  if (!index) return 0;
  std::string own_word = index->WordCount() > 0 ? std::string(index->Word(0)) : "x";
  const std::string queries[] = {"a", "search", "ab cd", own_word, own_word + " a", " -- "};
  quillet::search::HighlightState highlight;
  auto entry_path = [](uint32_t entry) {
    // Entries 6, 13, 20 and so on get an empty path, so the search also meets pages without one.
    return entry % 7 == 6 ? std::string() : "dir\\" + std::to_string(entry) + ".html";
  };
  for (const std::string& query : queries) {
    for (int flags = 0; flags < 4; ++flags) {
      for (uint32_t page : index->MatchPages(query, flags & 1, flags & 2)) {
        if (page >= index->PageCount()) std::abort();
      }
    }
    quillet::search::SearchOptions options;
    options.contents_area = "quillet://dir/1";
    (void)quillet::search::DoSearch(query, options, &*index, entry_path, highlight);
  }
  return 0;
}
