// Search benchmark: decodes a book's index once, then times DoSearch for substring queries.
//   search_bench BOOK [QUERY...]   prints the index load time and the median time per query
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/archive/book.h"
#include "core/search/book_index.h"
#include "core/search/do_search.h"

namespace {

using namespace quillet;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int die(const std::string& what) {
  std::fprintf(stderr, "search_bench: %s\n", what.c_str());
  return 1;
}

// Needs at least one value. The callers pass 101 samples per query, where index 50 is the true
// middle, or all the samples together.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return die("usage: search_bench BOOK [QUERY...]");
  // Starts behind the book's path. With the book alone the range is empty and the default queries
  // take over.
  std::vector<std::string> queries(argv + 2, argv + argc);
  if (queries.empty()) queries = {"arch", "thread", "a", "py", "string format", "socket timeout", "decimal"};

  auto opened = archive::OpenBook(argv[1]);
  if (!opened) return die(opened.error().describe());
  // This state is tested first because it alone is reported with its own damage text. Past the
  // next check the state is Opened and the archive can be used.
  if (opened->state == archive::BookState::UnreadableArchive) return die(opened->damage.describe());
  if (opened->state != archive::BookState::Opened) return die("no sound container in the book");
  auto& book = opened->archive;

  auto load_start = Clock::now();
  auto stream = book->IndexStream();
  if (!stream) return die(stream.error().describe());
  // Both times run from `load_start`, so the decoding time is their difference: a stream after 3
  // ms and an index after 10 ms print as 3 and 7.
  double stream_ms = ms_since(load_start);
  auto index = search::BookIndex::Parse(*stream);
  if (!index) return die(index.error().describe());
  double load_ms = ms_since(load_start);
  std::printf("index: %zu pages, %zu words, %zu bytes; archive block %.2f ms, decoded and checked %.2f ms\n",
              index->PageCount(), index->WordCount(), stream->size(), stream_ms, load_ms - stream_ms);

  // Turns an entry number from the index into its path through the open archive, which must stay
  // open during the searches.
  auto entry_path = [&book](uint32_t entry) { return book->EntryPath(entry); };
  search::HighlightState highlight;
  search::SearchOptions options;  // substring match, all words, browser pages only
  std::vector<double> all;
  for (const std::string& query : queries) {
    std::vector<double> times;
    size_t count = 0;
    for (int run = 0; run < 101; ++run) {
      auto start = Clock::now();
      auto results = search::DoSearch(query, options, &*index, entry_path, highlight);
      // Noted before the result is checked, so only the search is timed.
      times.push_back(ms_since(start));
      if (!results) return die(results.error().describe());
      count = results->size();
    }
    // The samples themselves are pooled, so the overall figure is the median of all single
    // searches and not of the per-query medians. The seven default queries give 707 samples, with
    // the median at index 353.
    all.insert(all.end(), times.begin(), times.end());
    std::printf("query %-16s %4zu results, median %.3f ms\n", ("\"" + query + "\"").c_str(), count, median(times));
  }
  double overall = median(all);
  // An overall median of 0.5 ms prints a ratio of 0.25. The ratio is only printed; the exit status
  // is 0 either way.
  std::printf("substring query median over all queries: %.3f ms (target < 2 ms, ratio %.2f)\n", overall, overall / 2.0);
  return 0;
}
