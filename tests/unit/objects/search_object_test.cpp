// The Search script object: results per instance, the shared book state, and its failures, all
// reached through the dispatcher as page scripts reach them.
#include "core/objects/search_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/scripting/dispatcher.h"
#include "tests/unit/search/index_builder.h"

namespace quillet::objects {

using namespace search;
namespace {

using scripting::CallMember;
using scripting::FindMember;
using scripting::MemberKind;
using scripting::ScriptValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Looks the member up by name and kind, then runs it. A missing member becomes an ordinary error
// result, so a mistyped name fails the calling test with a readable message.
Result<ScriptValue> Call(SearchObject& object, const char* name, std::vector<ScriptValue> args,
                         MemberKind kind = MemberKind::Method) {
  const scripting::MemberInfo* member = FindMember(object, name, kind);
  if (member == nullptr) return make_error(ErrorCode::NotFound, std::string("no member ") + name);
  return CallMember(object, *member, args);
}

// DoSearch(query, BrowserPagesOnly, AllWords, WholeWords, Highlight) as a page calls it.
Result<ScriptValue> Search(SearchObject& object, const char* query, bool pages_only = true, bool all_words = true,
                           bool whole_words = false, bool highlight = false) {
  // The table spells it DoSearch; the different case here also checks that lookup ignores case.
  return Call(object, "doSearch", {query, pages_only, all_words, whole_words, highlight});
}

// Collects a member's answers for the indexes from `from` up to but not including `to`. A failed
// call becomes an "error: ..." entry, so it appears in the comparison instead of ending the loop.
std::vector<std::string> Listed(SearchObject& object, const char* member, int32_t from, int32_t to) {
  std::vector<std::string> out;
  for (int32_t i = from; i < to; ++i) {
    auto value = Call(object, member, {i});
    out.push_back(value ? value->as_text() : "error: " + value.error().message);
  }
  return out;
}

class SearchObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_stream = testing::BuildIndex({
        {1, "<title>Tides</title>harbour lantern"},
        {2, "<title>anchors</title>harbour rope"},
        {3, "<title>Search bar</title>harbour lantern"},
        {4, "<title>Lanterns</title>lantern"},
    });
  }

  // Opens the book over `stream`, counting how often the index stream is asked for.
  void Open(const Bytes& stream, bool highlight_enabled = false, std::string contents_area = {}) {
    // The callbacks hold `stream` by reference and the view points into it, so the caller's bytes
    // must outlive every search on this book. Paths are looked up in m_paths at call time, and an
    // unknown entry yields an empty path.
    m_book->Open(
        [this, &stream]() -> Result<ByteView> {
          ++m_stream_reads;
          return ByteView(stream);
        },
        [this](uint32_t entry) {
          auto found = m_paths.find(entry);
          return found == m_paths.end() ? std::string() : found->second;
        },
        std::move(contents_area), highlight_enabled);
  }

  Bytes m_stream;
  int m_stream_reads = 0;
  // Archive paths are stored lower-case.
  std::map<uint32_t, std::string> m_paths = {
      {1, "ebook\\tides.html"}, {2, "ebook\\rope\\anchors.html"}, {3, "search\\index.html"}, {4, "\\lanterns.html"}};
  std::shared_ptr<SearchBook> m_book = std::make_shared<SearchBook>();
};

TEST_F(SearchObjectTest, KeepsTheResultsOfItsLastQueryAndAnswersOutOfRangeWithEmptyText) {
  Open(m_stream);
  SearchObject object(m_book);
  EXPECT_THAT(Listed(object, "ResultTitle", 0, 1), ElementsAre("")) << "a new object has no results";

  auto count = Search(object, "HARBOUR");
  ASSERT_TRUE(count) << count.error().message;
  EXPECT_EQ(count->as_int(), 2) << "the search-bar page is left out";
  // The range starts at -1 and runs past the two results, so both ends are checked for empty text.
  // The titles are sorted without regard to case, and the locations and entries follow the same
  // order.
  EXPECT_THAT(Listed(object, "ResultTitle", -1, 3), ElementsAre("", "anchors", "Tides", ""));
  EXPECT_THAT(Listed(object, "ResultLocation", -1, 3),
              ElementsAre("", "quillet://ebook/rope/anchors.html", "quillet://ebook/tides.html", ""));
  EXPECT_THAT(object.ResultEntries(), ElementsAre(2, 1));
  // The largest 32-bit index must be rejected without overflowing in the range check.
  EXPECT_EQ(Call(object, "ResultTitle", {2147483647})->as_text(), "");

  // A later query replaces the lists rather than adding to them.
  count = Search(object, "lantern", /*pages_only=*/false, true, /*whole_words=*/true);
  ASSERT_TRUE(count);
  EXPECT_EQ(count->as_int(), 3);
  EXPECT_THAT(object.ResultTitles(), ElementsAre("Lanterns", "Search bar", "Tides"));
  EXPECT_THAT(object.ResultLocations(),
              ElementsAre("quillet:///lanterns.html", "quillet://search/index.html", "quillet://ebook/tides.html"));

  // A query made up of separators succeeds with a count of 0, and it also empties the lists of the
  // previous query.
  count = Search(object, " ;; ");
  ASSERT_TRUE(count);
  EXPECT_EQ(count->as_int(), 0);
  EXPECT_THAT(Listed(object, "ResultLocation", 0, 1), ElementsAre(""));
}

TEST_F(SearchObjectTest, InstancesKeepTheirOwnResultsButShareOneIndexAndOneHighlightState) {
  Open(m_stream);
  SearchObject first(m_book), second(m_book);
  ASSERT_TRUE(Search(first, "rope", true, true, false, /*highlight=*/true));
  EXPECT_THAT(m_book->Highlight().words, ElementsAre("rope"));
  EXPECT_TRUE(m_book->Highlight().hits);

  // Pages 1 and 3 hold both words, and page 3 is dropped as the search bar's page, which leaves
  // Tides. The words reach the highlight state in lower case.
  ASSERT_TRUE(Search(second, "Harbour lantern", true, true, /*whole_words=*/true, /*highlight=*/false));
  EXPECT_THAT(first.ResultTitles(), ElementsAre("anchors"));
  EXPECT_THAT(second.ResultTitles(), ElementsAre("Tides"));
  EXPECT_THAT(m_book->Highlight().words, ElementsAre("harbour", "lantern")) << "the last query of any object decides";
  EXPECT_TRUE(m_book->Highlight().whole_words);
  EXPECT_FALSE(m_book->Highlight().hits);
  EXPECT_EQ(m_stream_reads, 1) << "the index is decoded once for every object and query";
}

// Opening the same book again replaces the setting, so the second round sees true where the first
// saw false.
TEST_F(SearchObjectTest, HighlightEnabledIsTheBookSettingAndFalseWithoutABook) {
  for (bool setting : {false, true}) {
    Open(m_stream, setting);
    SearchObject object(m_book);
    auto enabled = Call(object, "HighlightEnabled", {}, MemberKind::Get);
    ASSERT_TRUE(enabled);
    EXPECT_EQ(enabled->as_bool(), setting);
  }
  m_book->Close();
  SearchObject object(m_book);
  EXPECT_FALSE(Call(object, "HighlightEnabled", {}, MemberKind::Get)->as_bool());
}

TEST_F(SearchObjectTest, ContentsAreaSettingDropsContentsPages) {
  // The area is written with capitals and forward slashes, yet it has to match the stored path
  // ebook\rope\anchors.html.
  Open(m_stream, false, "quillet://eBook/Rope/");
  SearchObject object(m_book);
  ASSERT_TRUE(Search(object, "harbour"));
  EXPECT_THAT(object.ResultTitles(), ElementsAre("Tides"));
}

// An empty stream means that the book has no index, which is a normal state: the search succeeds
// with 0, unlike a damaged index.
TEST_F(SearchObjectTest, BookWithoutIndexFindsNothing) {
  Bytes none;
  Open(none);
  SearchObject object(m_book);
  auto count = Search(object, "harbour");
  ASSERT_TRUE(count) << count.error().message;
  EXPECT_EQ(count->as_int(), 0);
}

// Failures reach the script as errors with a readable message; the object is left without
// results and the highlight state as it was.
TEST_F(SearchObjectTest, FailuresAreScriptErrorsAndKeepTheHighlightState) {
  Bytes damaged = m_stream;
  damaged[4] = std::byte{7};  // an unknown version
  Bytes cut(m_stream.begin(), m_stream.begin() + 40);
  struct Case {
    const char* name;
    const Bytes* stream;  // null: no book open
    std::map<uint32_t, std::string> paths;
    const char* message;
  } cases[] = {
      {"no book", nullptr, m_paths, "no book is open"},
      {"unknown version", &damaged, m_paths, "search index is damaged"},
      {"cut index", &cut, m_paths, "search index is damaged"},
      {"entry missing from the archive", &m_stream, {{1, "ebook\\tides.html"}}, "Search failed"},
  };
  // Each case gets a fresh book, so neither a decoded index nor a remembered failure carries over.
  // The words and the flag are preset because the query asks for no highlighting: had it touched
  // the state, both would differ afterwards.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_book = std::make_shared<SearchBook>();
    m_stream_reads = 0;
    m_paths = c.paths;
    if (c.stream) Open(*c.stream);
    m_book->Highlight().words = {"before"};
    m_book->Highlight().hits = true;
    SearchObject object(m_book);
    // The second attempt must fail with the same message, even though the index stream is not read
    // again. In the last case the index is sound, but entry 2 matches and has no path.
    for (int attempt = 0; attempt < 2; ++attempt) {
      auto count = Search(object, "harbour", true, true, false, /*highlight=*/false);
      ASSERT_FALSE(count);
      EXPECT_THAT(count.error().message, HasSubstr(c.message));
    }
    // At most one rather than exactly one, because without an open book the stream is not read at
    // all.
    EXPECT_LE(m_stream_reads, 1) << "a damaged index is not decoded again";
    EXPECT_THAT(object.ResultTitles(), ElementsAre());
    EXPECT_THAT(Listed(object, "ResultTitle", 0, 1), ElementsAre(""));
    EXPECT_THAT(m_book->Highlight().words, ElementsAre("before"));
    EXPECT_TRUE(m_book->Highlight().hits);
  }
}

// A block inside the index may inflate only as far as the archive allows: a bomb nested in an
// index block is refused by the archive's bound, not by the larger one the index's size would give.
TEST_F(SearchObjectTest, TheArchivesBoundOnBlocksReachesTheIndex) {
  std::vector<testing::TestPage> pages;
  for (uint32_t entry = 1; entry <= 200; ++entry) {
    pages.push_back(
        {static_cast<int>(entry), "<title>One long title that every page of this book repeats</title>harbour"});
    // This also replaces the fixture's path for entry 3. Left under search\, that page would be
    // dropped and the count would be 199 instead of 200.
    m_paths[entry] = "ebook\\page" + std::to_string(entry) + ".html";
  }
  const Bytes stream = testing::BuildIndex(pages);
  // Zero leaves the book's default bound in place and shows that the index itself is sound. The
  // 51-character title repeated on 200 pages makes 10,200 characters, text that compresses well
  // and inflates far past 1024 bytes.
  for (const size_t bound : {size_t{0}, size_t{1024}}) {
    SCOPED_TRACE(bound);
    m_book = std::make_shared<SearchBook>();
    // Set before Open, so the bound is in place whenever the index gets decoded.
    if (bound) m_book->SetMaxBlockOutput(bound);
    Open(stream);
    SearchObject object(m_book);
    auto count = Search(object, "harbour");
    if (bound) {
      ASSERT_FALSE(count);
      EXPECT_THAT(count.error().message, HasSubstr("search index is damaged"));
    } else {
      ASSERT_TRUE(count) << count.error().message;
      EXPECT_EQ(count->as_int(), 200);
    }
  }
}

// A query without words is answered without reporting the damage, and it counts as a successful
// query: the highlight words are cleared, whereas a failed query leaves them alone.
TEST_F(SearchObjectTest, QueryWithoutWordsOnADamagedIndexFindsNothingAndClearsTheHighlight) {
  Bytes damaged = m_stream;
  damaged[4] = std::byte{7};
  Open(damaged);
  for (const char* query : {"", " ", "-- ,."}) {
    m_book->Highlight().words = {"before"};
    SearchObject object(m_book);
    auto count = Search(object, query);
    ASSERT_TRUE(count) << query << ": " << count.error().message;
    EXPECT_EQ(count->as_int(), 0);
    EXPECT_THAT(m_book->Highlight().words, ElementsAre()) << query;
  }
  SearchObject object(m_book);
  EXPECT_FALSE(Search(object, "harbour")) << "a query with words still reports the damage";
}

TEST_F(SearchObjectTest, ClosingTheBookEndsSearchingButKeepsTheHighlightState) {
  Open(m_stream);
  SearchObject object(m_book);
  ASSERT_TRUE(Search(object, "rope", true, true, false, true));
  // The object keeps its reference to the book, so closing has to be noticed at the next query.
  // The failed query does not replace "rope" either.
  m_book->Close();
  auto count = Search(object, "harbour");
  ASSERT_FALSE(count);
  EXPECT_THAT(count.error().message, HasSubstr("no book is open"));
  EXPECT_THAT(m_book->Highlight().words, ElementsAre("rope"));
}

TEST_F(SearchObjectTest, UnreadableIndexStreamIsAnError) {
  // The message is expected to put its own text first, then the context "offset 99", then the
  // cause "bad block".
  m_book->Open([]() -> Result<ByteView> { return make_error(ErrorCode::Corrupt, "bad block", "offset 99"); },
               [](uint32_t) { return std::string(); }, {}, true);
  SearchObject object(m_book);
  auto count = Search(object, "harbour");
  ASSERT_FALSE(count);
  EXPECT_THAT(count.error().message, HasSubstr("search index cannot be read: offset 99: bad block"));
}

}  // namespace
}  // namespace quillet::objects

namespace quillet::objects {
namespace {

// RankedSearch lists the same pages as DoSearch, most relevant first; ResultSnippet reads a
// result's page only when asked and marks the hits; every query tells the window to mark again.
TEST(SearchObjectRankedTest, RanksListsSnippetsAndTellsTheWindow) {
  const std::map<uint32_t, std::string> pages = {
      {1, "<title>Alpha</title><p>A page that mentions the lantern once, among other words.</p>"},
      {2, "<title>Lantern guide</title><p>The lantern &amp; the harbour</p>"},
      {3, "<title>Beta</title><p>lantern</p>"},
  };
  std::vector<testing::TestPage> indexed;
  for (const auto& [entry, html] : pages) indexed.push_back({static_cast<int>(entry), html});
  Bytes stream = testing::BuildIndex(indexed);
  auto book = std::make_shared<SearchBook>();
  book->Open([&stream]() -> Result<ByteView> { return ByteView(stream); },
             [](uint32_t entry) { return "ebook\\p" + std::to_string(entry) + ".html"; }, {}, true);
  int page_reads = 0;
  // Counts page reads, so the checks below can tell when a snippet is made. The bytes are copied
  // because the callback returns an owning buffer, while as_bytes gives a view into the map.
  book->SetEntryBytes([&](uint32_t entry) -> Result<Bytes> {
    ++page_reads;
    ByteView bytes = as_bytes(pages.at(entry));
    return Bytes(bytes.begin(), bytes.end());
  });
  int changed = 0;
  book->SetHighlightChanged([&changed] { ++changed; });
  SearchObject object(book);

  auto count = Call(object, "RankedSearch", {"LANTERN", true, true, true, true});
  ASSERT_TRUE(count) << count.error().message;
  EXPECT_EQ(count->as_int(), 3);
  // Lantern guide has the word in both title and text, Beta has it as its whole text, and Alpha
  // has it once in a longer sentence. Title order would be Alpha, Beta, Lantern guide, so the two
  // orders cannot be confused.
  EXPECT_THAT(Listed(object, "ResultTitle", 0, 3), ElementsAre("Lantern guide", "Beta", "Alpha"));
  EXPECT_EQ(page_reads, 0) << "no page is read before a snippet is asked for";
  EXPECT_EQ(changed, 1);

  // Indexes -1 and 3 lie outside the three results: they give empty text and cause no read, so
  // five calls make three page reads. The snippet is HTML, which is why the ampersand stays
  // escaped next to the mark tags.
  EXPECT_THAT(Listed(object, "ResultSnippet", -1, 4),
              ElementsAre("", "The <mark>lantern</mark> &amp; the harbour", "<mark>lantern</mark>",
                          "A page that mentions the <mark>lantern</mark> once, among other words.", ""));
  EXPECT_EQ(page_reads, 3);
  (void)Call(object, "ResultSnippet", {0});
  EXPECT_EQ(page_reads, 3) << "a snippet is made once";

  ASSERT_TRUE(Search(object, "lantern", true, true, true));
  EXPECT_THAT(object.ResultTitles(), ElementsAre("Alpha", "Beta", "Lantern guide")) << "DoSearch keeps title order";
  // The second notification comes from a query that did not ask for highlighting; the snippet
  // calls in between added none.
  EXPECT_EQ(changed, 2);
}

}  // namespace
}  // namespace quillet::objects
