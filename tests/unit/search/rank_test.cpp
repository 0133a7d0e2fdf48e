// Relevance order: title hits first, then the number of terms held, then rarer terms on shorter
// pages; equal relevance in title order.
#include "core/search/rank.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/search/do_search.h"
#include "tests/unit/search/index_builder.h"

namespace quillet::search {
namespace {

using ::testing::ElementsAreArray;

// Builds an index from the given pages, runs one query over it in relevance order and returns just
// the titles, best first, so that a test compares a plain list of names. Both tests go through
// here: the table of relevance rules with posting counts, and the book without them, which passes
// false as the last argument. Nothing is shared between calls; each one makes its own index,
// options and highlight state.
std::vector<std::string> RankedTitles(const std::vector<testing::TestPage>& pages, const char* query, bool all_words,
                                      bool with_counts = true) {
  Bytes counts;
  // The counts come back apart from the index stream, which is what lets a caller leave them out
  // and search the same pages without them.
  Bytes stream = testing::BuildIndex(pages, &counts);
  auto index = BookIndex::Parse(stream);
  EXPECT_TRUE(index);
  if (with_counts) {
    EXPECT_TRUE(index->SetPostingCounts(std::move(counts)));
  }
  SearchOptions options;
  options.browser_pages_only = false;
  options.all_words = all_words;
  options.whole_words = true;
  options.order = ResultOrder::Rank;
  HighlightState highlight;
  // The callback makes up an address from the page number, 7 giving "\p7.html"; only the titles
  // are read back, so the addresses play no part in the comparison.
  auto results = DoSearch(
      query, options, &*index, [](uint32_t e) { return "\\p" + std::to_string(e) + ".html"; }, highlight);
  EXPECT_TRUE(results);
  std::vector<std::string> titles;
  for (const SearchResult& r : *results) titles.push_back(r.title);
  return titles;
}

// In the rare word row "common" stands on three of the four pages and "rare" on one, so B leads
// although each page holds just one of the two words; A, C and D are then level and fall back to
// title order.
TEST(RankTest, OrdersPagesByRelevance) {
  const struct {
    const char* name;
    std::vector<testing::TestPage> pages;
    const char* query;
    // False also lets in pages that hold only some of the words, which the rows with pages A and C
    // for "socket timeout" need.
    bool all_words;
    // The complete result, not just its head: a missing or an extra page fails the row as well as
    // a wrong order.
    std::vector<std::string> order;
  } cases[] = {
      {"a title hit first, whatever the title order",
       {{1, "<title>Alpha</title>socket and more"},
        {2, "<title>Sockets: the socket module</title>socket among many other words"}},
       "socket",
       true,
       {"Sockets: the socket module", "Alpha"}},
      {"more title terms before fewer",
       {{1, "<title>socket</title>socket timeout"}, {2, "<title>socket timeout</title>socket timeout"}},
       "socket timeout",
       true,
       {"socket timeout", "socket"}},
      {"pages holding more of the words first",
       {{1, "<title>A</title>socket"}, {2, "<title>B</title>socket timeout"}, {3, "<title>C</title>timeout"}},
       "socket timeout",
       false,
       {"B", "A", "C"}},
      {"a rare word weighs more than a common one",
       {{1, "<title>A</title>common"},
        {2, "<title>B</title>rare"},
        {3, "<title>C</title>common"},
        {4, "<title>D</title>common"}},
       "common rare",
       false,
       {"B", "A", "C", "D"}},
      {"a page holding the word more often first (pages of the same length)",
       {{1, "<title>A</title>socket alpha beta gamma"}, {2, "<title>B</title>socket socket socket alpha beta gamma"}},
       "socket",
       true,
       {"B", "A"}},
      {"a short page before a long one",
       {{1, "<title>A</title>word one two three four five six seven eight"}, {2, "<title>B</title>word"}},
       "word",
       true,
       {"B", "A"}},
      {"equal relevance in title order",
       {{1, "<title>b</title>word"}, {2, "<title>A</title>word"}, {3, "<title>c</title>word"}},
       "word",
       true,
       {"A", "b", "c"}},
      {"accents do not matter in titles",
       {{1, "<title>Other</title>stephane"}, {2, "<title>Stéphane</title>stephane"}},
       "STEPHANE",
       true,
       {"Stéphane", "Other"}},
  };
  for (const auto& c : cases)
    EXPECT_THAT(RankedTitles(c.pages, c.query, c.all_words), ElementsAreArray(c.order)) << c.name;
}

// Books made before posting counts existed have none: each page then holds a word once, and equal
// pages stay in title order.
TEST(RankTest, BooksWithoutPostingCountsCountEachWordOnce) {
  // The same pages as in the table row where B wins by holding the word three times to A's one.
  // Without counts that lead is gone, and A comes first by its title.
  const std::vector<testing::TestPage> pages = {{1, "<title>A</title>socket alpha beta gamma"},
                                                {2, "<title>B</title>socket socket socket alpha beta gamma"}};
  EXPECT_THAT(RankedTitles(pages, "socket", true, false), ElementsAreArray({"A", "B"}));
}

}  // namespace
}  // namespace quillet::search
