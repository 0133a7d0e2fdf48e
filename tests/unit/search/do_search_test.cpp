// Results sorted by title, their locations, the main-pane filter and the highlight state.
#include "core/search/do_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "tests/unit/search/index_builder.h"

namespace quillet::search {
namespace {

using ::testing::ElementsAre;

// Keeps the order of the results, so that matching on the titles checks the sorting as well.
std::vector<std::string> Titles(const std::vector<SearchResult>& results) {
  std::vector<std::string> titles;
  for (const SearchResult& r : results) titles.push_back(r.title);
  return titles;
}
std::vector<std::string> Locations(const std::vector<SearchResult>& results) {
  std::vector<std::string> locations;
  for (const SearchResult& r : results) locations.push_back(r.location);
  return locations;
}

// Nine pages that all hold "word", so that query matches the whole book and only the options, the
// paths and the sorting decide what a test sees.
class DoSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_stream = testing::BuildIndex({
        {1, "<title>beta</title>word"},
        {2, "<title>Alpha</title>word"},
        {3, "<title></title>word"},
        {4, "<title>alpha</title>word"},
        {5, "<title>Contents</title>word"},
        {6, "<title>Bar</title>word"},
        {7, "<title>Search page</title>word"},
        {8, "<title>Init</title>word"},
        {9, "<title>Not found</title>word"},
    });
    auto parsed = BookIndex::Parse(m_stream);
    ASSERT_TRUE(parsed);
    m_index = std::make_unique<BookIndex>(std::move(*parsed));
  }

  // The lambda looks into m_paths when it is called, so a test can change the map first, and it
  // must not outlive the fixture. An entry without a path gives an empty string, which the search
  // reports as a corrupt book.
  EntryPathFn Paths() const {
    return [this](uint32_t entry) {
      auto found = m_paths.find(entry);
      return found == m_paths.end() ? std::string() : found->second;
    };
  }

  // Declared before m_index and so destroyed after it: the stream lives at least as long as the
  // index parsed from it.
  Bytes m_stream;
  std::unique_ptr<BookIndex> m_index;
  // Keyed by the entry numbers given in SetUp. Entries 1 to 4 are ordinary pages; 5 to 9 lie in
  // the places that the main-pane filter looks at.
  std::map<uint32_t, std::string> m_paths = {
      {1, "\\b.html"},           {2, "docs\\A.html"},    {3, "docs\\untitled.htm"},
      {4, "docs\\sub\\a2.html"}, {5, "toc\\index.html"}, {6, "controlbar\\bar.html"},
      {7, "search\\s.html"},     {8, "data\\init.html"}, {9, "data\\notexist.html"},
  };
  HighlightState m_highlight;
};

// "Alpha" and "alpha" compare equal without case, so entry 2 stays ahead of entry 4; the locations
// below tell the two apart. The empty title sorts first.
TEST_F(DoSearchTest, SortsByTitleIgnoringCaseAndKeepsPageOrderForEqualTitles) {
  SearchOptions options;
  // Turned off so that all nine pages come back; left at its default, it would drop those under
  // controlbar, search and data.
  options.browser_pages_only = false;
  auto results = DoSearch("word", options, m_index.get(), Paths(), m_highlight);
  ASSERT_TRUE(results);
  EXPECT_THAT(Titles(*results),
              ElementsAre("", "Alpha", "alpha", "Bar", "beta", "Contents", "Init", "Not found", "Search page"));
  EXPECT_EQ((*results)[0].location, "quillet://docs/untitled.htm");
  EXPECT_EQ((*results)[1].location, "quillet://docs/A.html");
  EXPECT_EQ((*results)[2].location, "quillet://docs/sub/a2.html");
  // The stored path begins with a backslash, which becomes a third slash after the scheme.
  EXPECT_EQ((*results)[4].location, "quillet:///b.html");
  EXPECT_EQ((*results)[4].entry, 1);
}

TEST_F(DoSearchTest, BrowserPagesOnlyDropsPagesTheMainPaneNeverShows) {
  SearchOptions options;
  // Written in another case than the stored folder toc, to show that the comparison ignores case.
  options.contents_area = "quillet://TOC/";
  auto results = DoSearch("word", options, m_index.get(), Paths(), m_highlight);
  ASSERT_TRUE(results);
  EXPECT_THAT(Locations(*results), ElementsAre("quillet://docs/untitled.htm", "quillet://docs/A.html",
                                               "quillet://docs/sub/a2.html", "quillet:///b.html"));
  // Without a contents area only "Contents" comes back: the controlbar, search and data pages are
  // hidden by fixed rules, whatever this option holds.
  options.contents_area.clear();
  results = DoSearch("word", options, m_index.get(), Paths(), m_highlight);
  ASSERT_TRUE(results);
  EXPECT_THAT(Titles(*results), ElementsAre("", "Alpha", "alpha", "beta", "Contents"));
}

// A result's address opens its entry: names keep their letters (any language) and blanks as
// written, and only the characters that would end or change the path are escaped.
TEST(EntryLocationTest, NamesAsWrittenAndOnlyPathBreakersEscaped) {
  // The percent sign itself is escaped, so a name that already holds %20 becomes %2520 and decodes
  // once to the name as stored, not to a blank.
  const struct {
    const char* path;
    const char* location;
  } cases[] = {
      {"ebook\\index.html", "quillet://ebook/index.html"},
      {"ebook\\caf\xC3\xA9\\na\xC3\xAFve.html", "quillet://ebook/caf\xC3\xA9/na\xC3\xAFve.html"},
      {"ebook\\\xE6\x97\xA5\xE6\x9C\xAC.html", "quillet://ebook/\xE6\x97\xA5\xE6\x9C\xAC.html"},
      {"ebook\\chapter 1.html", "quillet://ebook/chapter 1.html"},
      {"ebook\\odd\\100% #1?.html", "quillet://ebook/odd/100%25 %231%3F.html"},
      {"ebook\\a%20b.html", "quillet://ebook/a%2520b.html"},
      {"\\b.html", "quillet:///b.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(EntryLocation(c.path), c.location) << c.path;
}

TEST(IsHiddenFromMainPaneTest, FoldedContainsOrEquals) {
  struct Case {
    const char* location;
    const char* contents_area;
    bool hidden;
  } cases[] = {
      {"quillet://toc/a.html", "quillet://TOC/", true},
      {"quillet://toc/a.html", "", false},
      {"quillet://docs/toc/a.html", "toc/", true},
      {"quillet://ControlBar/x.html", "", true},
      {"quillet://controlbar/sub/x.html", "", true},
      {"quillet://controlbarx/x.html", "", false},
      {"quillet://SEARCH/s.html", "", true},
      {"quillet://data/init.html", "", true},
      {"quillet://Data/Init.HTML", "", true},
      {"quillet://data/init.html2", "", false},
      {"quillet://data/notexist.html", "", true},
      {"quillet://data/other.html", "", false},
      {"quillet:///page.html", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsHiddenFromMainPane(c.location, c.contents_area), c.hidden) << c.location << " | " << c.contents_area;
  }
}

// The words are folded, split at punctuation and kept with their duplicates, so "Word, word
// AND-more" gives four. The second search runs on the same state to show that nothing of the first
// one remains.
TEST_F(DoSearchTest, ReplacesHighlightStateAfterASearch) {
  SearchOptions options;
  options.whole_words = true;
  options.highlight = true;
  ASSERT_TRUE(DoSearch("Word, word AND-more", options, m_index.get(), Paths(), m_highlight));
  EXPECT_THAT(m_highlight.words, ElementsAre("word", "word", "and", "more"));
  EXPECT_TRUE(m_highlight.whole_words);
  EXPECT_TRUE(m_highlight.hits);

  // A query without words is a successful search with no results, and it still clears the state.
  auto empty = DoSearch(" ;; ", SearchOptions{}, m_index.get(), Paths(), m_highlight);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_TRUE(m_highlight.words.empty());
  EXPECT_FALSE(m_highlight.hits);
}

// A null index is no error. The query's words are stored all the same, so the highlight state does
// not depend on there being results.
TEST_F(DoSearchTest, BookWithoutIndexFindsNothing) {
  SearchOptions options;
  options.highlight = true;
  auto results = DoSearch("word", options, nullptr, Paths(), m_highlight);
  ASSERT_TRUE(results);
  EXPECT_TRUE(results->empty());
  EXPECT_THAT(m_highlight.words, ElementsAre("word"));
}

TEST_F(DoSearchTest, EntryMissingFromArchiveIsAnErrorAndKeepsHighlightState) {
  // Filled in beforehand, so that a state cleared or replaced on the way to the error would show.
  m_highlight.words = {"before"};
  m_highlight.hits = true;
  // The index still matches entry 4, which now has no path. The whole search fails rather than
  // returning the other results without it.
  m_paths.erase(4);
  auto results = DoSearch("word", SearchOptions{}, m_index.get(), Paths(), m_highlight);
  ASSERT_FALSE(results);
  EXPECT_EQ(results.error().code, ErrorCode::Corrupt);
  EXPECT_THAT(m_highlight.words, ElementsAre("before"));
  EXPECT_TRUE(m_highlight.hits);
}

}  // namespace
}  // namespace quillet::search
