// Reading and validating index streams, and matching query words against them.
#include "core/search/book_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "core/archive/block.h"
#include "core/archive/format.h"
#include "tests/support/deflate_bomb.h"
#include "tests/unit/search/index_builder.h"

namespace quillet::search {
namespace {

using testing::BuildIndex;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::vector<testing::TestPage> kPages = {
    {10, "<title>Search guide</title>search the archive"},
    {11, "<title>alpha</title>archive only"},
    {12, "<title>Beta</title>search only"},
    {13, "<title></title> nothing relevant"},
};

class BookIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_stream = BuildIndex(kPages);
    auto parsed = BookIndex::Parse(m_stream);
    ASSERT_TRUE(parsed) << parsed.error().describe();
    m_index = std::make_unique<BookIndex>(std::move(*parsed));
  }
  Bytes m_stream;
  std::unique_ptr<BookIndex> m_index;
};

TEST_F(BookIndexTest, ReadsTitlesEntriesAndWords) {
  ASSERT_EQ(m_index->PageCount(), 4u);
  EXPECT_EQ(m_index->Title(0), "Search guide");
  EXPECT_EQ(m_index->Title(3), "");
  EXPECT_EQ(m_index->Entry(2), 12);
  std::vector<std::string> words;
  for (size_t w = 0; w < m_index->WordCount(); ++w) words.emplace_back(m_index->Word(w));
  EXPECT_THAT(words, ElementsAre("archive", "nothing", "only", "relevant", "search", "the"));
}

TEST_F(BookIndexTest, MatchesSubstringsOrWholeWordsWithUnionOrIntersection) {
  struct Case {
    const char* query;
    bool whole;
    bool all;
    std::vector<uint32_t> pages;
  } cases[] = {
      {"arch", false, true, {0, 1, 2}},  // inside "search" and "archive"
      {"arch", true, true, {}},
      {"ive", false, false, {0, 1}},
      {"SEARCH", true, true, {0, 2}},
      {"search archive", false, true, {0}},
      {"search archive", false, false, {0, 1, 2}},
      {"search missing", false, true, {}},
      {"missing search", false, true, {}},
      {"search missing", false, false, {0, 2}},
      {"search search", true, true, {0, 2}},
      {"only only", false, false, {1, 2}},
      {"a", false, true, {0, 1, 2, 3}},  // no one-letter words are indexed, but "a" is inside many
      {"a", true, true, {}},
      {"  --search!! ", true, true, {0, 2}},
      {"", false, false, {}},
      {" ,.;- ", false, true, {}},
      {"alpha", false, false, {}},  // titles are not indexed
      {"the-archive", true, true, {0}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(m_index->MatchPages(c.query, c.whole, c.all), ElementsAreArray(c.pages))
        << c.query << " whole=" << c.whole << " all=" << c.all;
  }
}

TEST_F(BookIndexTest, SearchIndexGivesTitleAndEntryInPageOrder) {
  std::vector<IndexResult> results;
  SearchIndex("only", *m_index, results, true, true);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].title, "alpha");
  EXPECT_EQ(results[0].entry, 11);
  EXPECT_EQ(results[1].title, "Beta");
  EXPECT_EQ(results[1].entry, 12);
}

// Japanese text puts no spaces around the Latin words in it, so whole words are also found where
// Japanese letters or punctuation stand around them, at any place in the index's word.
TEST(BookIndexJapaneseTextTest, LatinWordsBetweenJapaneseLettersAreWholeWords) {
  Bytes stream = BuildIndex({
      {1, "<title>a</title>東京のzebrafish。"},
      {2, "<title>b</title>aptitudeとapt"},
      {3, "<title>c</title>aptitudeとdpkgコマンド"},
  });
  auto index = BookIndex::Parse(stream);
  ASSERT_TRUE(index) << index.error().describe();
  struct Case {
    const char* query;
    std::vector<uint32_t> pages;
  } cases[] = {
      {"zebrafish", {0}}, {"apt", {1}}, {"dpkg", {2}}, {"aptitude", {1, 2}}, {"titude", {}}, {"zebra", {}},
  };
  for (const Case& c : cases) EXPECT_THAT(index->MatchPages(c.query, true, true), ElementsAreArray(c.pages)) << c.query;
}

// Words are folded of diacritics once read: in place where every word folds as short or shorter,
// laid out anew where one grows (U+0267 folds to a longer encoding). Both give the same matches.
TEST(BookIndexFoldingTest, AccentedWordsMatchTheirBaseLettersWhereverTheyAreFolded) {
  const std::vector<testing::TestPage> pages = {
      {1, "<title>a</title>Stéphane café"},
      {2, "<title>b</title>cafeteria naïve"},
      {3, "<title>c</title>stephanes"},
  };
  std::vector<testing::TestPage> with_growing_word = pages;
  with_growing_word.push_back({4, "<title>d</title>ɧa"});
  struct Case {
    const char* query;
    bool whole;
    std::vector<uint32_t> pages;
  } cases[] = {
      {"stephane", true, {0}}, {"Stéphane", true, {0}},  {"cafe", true, {0}},     {"naive", true, {1}},
      {"cafe", false, {0, 1}}, {"phane", false, {0, 2}}, {"ephanes", false, {2}}, {"ecafe", false, {}},
  };
  const std::vector<testing::TestPage>* books[] = {&pages, &with_growing_word};
  for (const std::vector<testing::TestPage>* book : books) {
    Bytes stream = BuildIndex(*book);
    auto index = BookIndex::Parse(stream);
    ASSERT_TRUE(index) << index.error().describe();
    for (const Case& c : cases)
      EXPECT_THAT(index->MatchPages(c.query, c.whole, true), ElementsAreArray(c.pages))
          << c.query << " " << book->size();
    std::vector<std::string> words;
    for (size_t w = 0; w < index->WordCount(); ++w) words.emplace_back(index->Word(w));
    EXPECT_THAT(words, ::testing::Contains("stephane"));
    EXPECT_THAT(words, ::testing::Contains("naive"));
  }
  Bytes stream = BuildIndex(with_growing_word);
  auto index = BookIndex::Parse(stream);
  ASSERT_TRUE(index);
  EXPECT_THAT(index->MatchPages("ɧa", true, true), ElementsAre(3u));
}

// The counts entry is taken only when it belongs to the index: its magic, its number of postings
// and one non-zero count per posting. Else the index goes on without counts.
TEST(BookIndexPostingCountsTest, OnlyCountsThatBelongToTheIndexAreTaken) {
  Bytes counts;
  Bytes stream = BuildIndex(kPages, &counts);
  Bytes other_counts;
  BuildIndex({{1, "<title>x</title>one two"}}, &other_counts);
  auto with = [&counts](auto change) {
    Bytes changed = counts;
    change(changed);
    return changed;
  };
  const struct {
    const char* name;
    Bytes entry;
    bool taken;
  } cases[] = {
      {"its own counts", counts, true},
      {"another index's counts", other_counts, false},
      {"empty", Bytes(), false},
      {"cut short", with([](Bytes& b) { b.pop_back(); }), false},
      {"one byte too many", with([](Bytes& b) { b.push_back(std::byte{1}); }), false},
      {"another magic", with([](Bytes& b) { b[0] = std::byte{'X'}; }), false},
      {"a zero count", with([](Bytes& b) { b.back() = std::byte{0}; }), false},
  };
  for (const auto& c : cases) {
    auto index = BookIndex::Parse(stream);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->SetPostingCounts(c.entry), c.taken) << c.name;
    EXPECT_EQ(index->HasPostingCounts(), c.taken) << c.name;
    EXPECT_THAT(index->MatchPages("search", true, true), ElementsAre(0u, 2u)) << c.name;
  }
}

TEST(BookIndexParseTest, BookWithoutPagesFindsNothing) {
  Bytes stream = BuildIndex({});
  auto index = BookIndex::Parse(stream);
  ASSERT_TRUE(index) << index.error().describe();
  EXPECT_EQ(index->PageCount(), 0u);
  EXPECT_TRUE(index->MatchPages("a", false, false).empty());
}

// The reader must not rely on the words being sorted.
TEST(BookIndexParseTest, UnsortedWordsStillMatch) {
  // clang-format off
  const unsigned char stream[] = {
      'B', 'I', 'D', 'X', 1, 0, 0, 0, 28, 0, 0, 0, 40, 0, 0, 0, 44, 0, 0, 0, 60, 0, 0, 0, 76, 0, 0, 0,
      6, 0, 0, 0, 0, 0, 'A', '\r', '\n', 'B', '\r', '\n',  // titles "A", "B"
      1, 0, 2, 0,                                          // entries 1, 2
      10, 0, 0, 0, 0, 0, 'z', 'z', '\r', '\n', 'a', 'a', '\r', '\n', 'x', '\n',  // words zz, aa, x
      0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,  // starts 0, 1, 2 ...
      3, 0, 0, 0, 1, 0, 0, 0, 1, 0,        // ... and 3; postings zz:1 aa:0 x:1
  };
  // clang-format on
  auto index = BookIndex::Parse(ByteView(reinterpret_cast<const std::byte*>(stream), sizeof stream));
  ASSERT_TRUE(index) << index.error().describe();
  EXPECT_THAT(index->MatchPages("aa", true, true), ElementsAre(0u));
  EXPECT_THAT(index->MatchPages("z x", false, false), ElementsAre(1u));
}

// A titles block that inflates far beyond what a stream of its size can hold is damage, refused
// without inflating it all; a reader that knows the archive allows what the archive can hold.
TEST(BookIndexParseTest, TitlesBombIsRefused) {
  auto le = [](Bytes& out, uint32_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::byte>(v >> (8 * i)));
  };
  const size_t inflated = archive::kMinBlockOutputBound + (size_t{4} << 20);
  const std::string bomb = ::quillet::testing::DeflatedZeros(::quillet::testing::MatchesFor(inflated));
  const uint32_t titles_at = format::kIndexHeaderSize;
  const uint32_t words_at = titles_at + 6 + static_cast<uint32_t>(bomb.size());
  const uint32_t pages_at = words_at + 6 + 3;
  const uint32_t starts_at = pages_at + 2;
  const uint32_t postings_at = starts_at + 8;
  Bytes stream;
  for (char c : format::kIndexMagic) stream.push_back(static_cast<std::byte>(c));
  for (uint32_t v : {format::kIndexVersion, titles_at, pages_at, words_at, starts_at, postings_at}) le(stream, v, 4);
  le(stream, static_cast<uint32_t>(bomb.size()), 4);
  le(stream, 1, 2);  // deflate: one title of zeros
  append_bytes(stream, as_bytes(bomb));
  le(stream, 3, 4);
  le(stream, 0, 2);  // stored: the word "a"
  append_bytes(stream, as_bytes(std::string_view("a\r\n")));
  le(stream, 7, 2);  // page 0 is entry 7
  le(stream, 0, 4);
  le(stream, 1, 4);  // word 0 has one posting
  le(stream, 0, 2);  // on page 0

  auto refused = BookIndex::Parse(stream);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ErrorCode::Corrupt);
  EXPECT_THAT(refused.error().message, ::testing::HasSubstr("titles block is damaged"));

  auto allowed = BookIndex::Parse(stream, 2 * inflated);
  ASSERT_TRUE(allowed) << allowed.error().describe();
  EXPECT_EQ(allowed->Title(0).size(), 1 + 258 * ::quillet::testing::MatchesFor(inflated));
  EXPECT_THAT(allowed->MatchPages("a", true, true), ElementsAre(0u));
}

// Each damage is reported as an error with the expected code, and never read past.
TEST(BookIndexParseTest, DamagedStreamsAreErrors) {
  const Bytes good = BuildIndex(kPages);
  auto word = [&](size_t at) { return load_le<uint32_t>(good.data() + at); };
  const uint32_t starts_at = word(format::kIndexPostingStartsOffsetAt);
  const uint32_t postings_at = word(format::kIndexPostingsOffsetAt);
  const uint32_t page_files_at = word(format::kIndexPageFilesOffsetAt);
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    ErrorCode code;
  } cases[] = {
      {"short header", [](Bytes& s) { s.resize(20); }, ErrorCode::Format},
      {"magic", [](Bytes& s) { s[0] = std::byte{'X'}; }, ErrorCode::Format},
      {"version", [](Bytes& s) { s[4] = std::byte{2}; }, ErrorCode::Format},
      {"offset past the end", [](Bytes& s) { store_le<uint32_t>(s.data() + format::kIndexWordsOffsetAt, 1u << 30); },
       ErrorCode::Corrupt},
      {"offset inside the header", [](Bytes& s) { store_le<uint32_t>(s.data() + format::kIndexTitlesOffsetAt, 3); },
       ErrorCode::Corrupt},
      {"block length too long", [](Bytes& s) { store_le<uint32_t>(s.data() + 28, 0xFFFFFF00u); }, ErrorCode::Corrupt},
      {"negative entry", [&](Bytes& s) { store_le<int16_t>(s.data() + page_files_at, -1); }, ErrorCode::Corrupt},
      {"decreasing starts", [&](Bytes& s) { store_le<int32_t>(s.data() + starts_at + 4, -1); }, ErrorCode::Corrupt},
      {"huge total", [&](Bytes& s) { store_le<int32_t>(s.data() + postings_at - 4, 0x7FFFFFFF); }, ErrorCode::Corrupt},
      {"page out of range", [&](Bytes& s) { store_le<int16_t>(s.data() + postings_at, 4); }, ErrorCode::Corrupt},
      {"negative page", [&](Bytes& s) { store_le<int16_t>(s.data() + postings_at, -3); }, ErrorCode::Corrupt},
      {"postings cut short", [](Bytes& s) { s.pop_back(); }, ErrorCode::Corrupt},
  };
  for (const Case& c : cases) {
    Bytes damaged = good;
    c.damage(damaged);
    auto index = BookIndex::Parse(damaged);
    ASSERT_FALSE(index) << c.name;
    EXPECT_EQ(index.error().code, c.code) << c.name << ": " << index.error().describe();
  }
}

// A words block with more lines than the stream has posting starts for is refused while it is
// being cut, before line tables grow with it.
TEST(BookIndexParseTest, WordsBlockLargerThanItsTablesIsRefusedEarly) {
  Bytes stream = BuildIndex(kPages);
  std::string many;
  for (int i = 0; i < 4000; ++i) many += "w\n";
  store_le<uint32_t>(stream.data() + format::kIndexWordsOffsetAt, static_cast<uint32_t>(stream.size()));
  append_le<uint32_t>(stream, static_cast<uint32_t>(many.size()));
  append_le<uint16_t>(stream, 0);
  append_bytes(stream, as_bytes(many));
  auto index = BookIndex::Parse(stream);
  ASSERT_FALSE(index);
  EXPECT_EQ(index.error().code, ErrorCode::Corrupt);
  EXPECT_THAT(index.error().message, ::testing::HasSubstr("words block"));
}

TEST(BookIndexParseTest, EveryTruncationAndByteFlipIsHandled) {
  const Bytes good = BuildIndex(kPages);
  for (size_t size = 0; size < good.size(); ++size) {
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(BookIndex::Parse(cut)) << "cut to " << size;
  }
  for (size_t at = 0; at < good.size(); ++at) {
    Bytes flipped = good;
    flipped[at] ^= std::byte{0xA5};
    auto index = BookIndex::Parse(flipped);
    if (index) (void)index->MatchPages("search a", false, true);  // a readable index must query safely
  }
}

}  // namespace
}  // namespace quillet::search
