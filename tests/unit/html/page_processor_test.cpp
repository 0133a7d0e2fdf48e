// Processing files while packing, and the search-index stream gathered over the pages.
#include "core/html/page_processor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/archive/block.h"
#include "core/archive/format.h"

namespace quillet::html {
namespace {

using ::testing::ElementsAre;

// Pages and scripts are processed from memory or from disk, and the results are added to a builder
// that writes one search-index stream. The tests look at both ends: the compacted text, title and
// words of a page, and the stream, either byte by byte or decoded into its sections. Pages are
// numbered in the order they are added, and titles, entries and postings all rely on that
// numbering, so the order of the calls decides the expected values.
std::string ToString(const Bytes& bytes) { return std::string(as_text(bytes)); }

// Uses a new processor for each text, so nothing carries over from one case to the next. The name
// alone decides whether the text is treated as a script or a page.
ProcessedPage ProcessText(std::string_view text, std::string_view name) {
  PageProcessor proc;
  ProcessedPage page;
  proc.Process(as_bytes(text), name, page);
  return page;
}

TEST(PageProcessorTest, ProcessedAndIndexedFileNames) {
  struct Case {
    const char* name;
    bool processed;
    bool indexed;
  } cases[] = {
      {"a.html", true, true},       {"A.HTM", true, true},  {"dir\\x.Js", true, false},    {"a.css", false, false},
      {"a.html.bak", false, false}, {"html", false, false}, {"d.html/file", false, false}, {"a.shtml", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsProcessedFile(c.name), c.processed) << c.name;
    EXPECT_EQ(IsIndexedPage(c.name), c.indexed) << c.name;
  }
}

// Every line of a script ends the way its first line does; a script of one line gets CR LF.
TEST(PageProcessorTest, ScriptsOnlyHaveLineEndsNormalised) {
  struct Case {
    // A string and not a char pointer, because one case has a NUL inside: the text stops there,
    // and as no line end came before it, CR LF is used. In "x\n\r" the LF and the CR are two
    // separate ends, since only CR followed by LF is a pair.
    std::string in;
    std::string out;
  } cases[] = {
      {"a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd\r\n"},
      {"a\nb\r\nc\rd", "a\nb\nc\nd\n"},
      {"a\rb\nc", "a\rb\rc\r"},
      {"  x  \n", "  x  \n"},
      {"x\n\r", "x\n\n"},
      {"\r\n\r\n", "\r\n\r\n"},
      {"one line", "one line\r\n"},
      {"", ""},
      {std::string("ab\0cd\n", 6), "ab\r\n"},
  };
  for (const Case& c : cases) {
    ProcessedPage page = ProcessText(c.in, "code.js");
    EXPECT_EQ(ToString(page.text), c.out);
    EXPECT_FALSE(page.indexed);
    EXPECT_TRUE(page.title.empty());
    EXPECT_TRUE(page.words.empty());
  }
}

TEST(PageProcessorTest, PagesAreCompactedParsedAndStopAtNul) {
  std::string html =
      "<html><head><title> The\tTitle </title></head>\r\n"
      "  <p>  Hello   world </p>\n\n\t\n<b>x</b> y\r"
      "<script>\n  var secret = 1;\n</script>\n";
  // The length is given because the text has a NUL inside: 10 characters, the NUL, 9 more and a
  // line end make 21.
  html += std::string("tail words\0after nul\n", 21);
  ProcessedPage page = ProcessText(html, "Page.HTML");
  EXPECT_TRUE(page.indexed);
  // Blank runs shrink to one, and leading blanks and empty lines go, but the script keeps its
  // indentation. The first line ends in CR LF, so every line does.
  EXPECT_EQ(ToString(page.text),
            "<html><head><title> The\tTitle </title></head>\r\n"
            "<p> Hello world </p>\r\n<b>x</b> y\r\n<script>\r\n  var secret = 1;\r\n</script>\r\ntail words\r\n");
  EXPECT_EQ(page.title, "The Title");
  // The words come sorted and in small letters. Those of the title and the script are not among
  // them, and neither are the single letters x and y.
  EXPECT_THAT(page.words, ElementsAre("hello", "tail", "words", "world"));
}

// A page written with LF keeps LF, inside kept content too: the stored page differs from the
// written one only where it was compacted.
TEST(PageProcessorTest, PagesKeepTheirLineEnds) {
  const std::string html = "<title>T</title>\n<pre>\n  a\r\n\n  b\n</pre>\n  <p>  x </p>\r\n";
  // Inside pre the indentation and the empty line stay, yet its CR LF still becomes LF like the
  // first line's end.
  EXPECT_EQ(ToString(ProcessText(html, "a.html").text), "<title>T</title>\n<pre>\n  a\n\n  b\n</pre>\n<p> x </p>\n");
}

// A stored count ranks like the count: small counts stay exact, larger ones never swap places with
// a smaller count and stay within a quarter of it; the byte holds 255 at most.
TEST(PageProcessorTest, StoredPostingCountsKeepTheOrderAndSizeOfCounts) {
  for (uint32_t count = 1; count <= 3; ++count) EXPECT_EQ(StoredPostingCount(count), count);
  uint32_t last = 0;
  for (uint32_t count = 1; count <= 100000; ++count) {
    const uint32_t stored = StoredPostingCount(count);
    ASSERT_GE(stored, last) << count;
    last = stored;
    // Multiplying by four avoids fractions: for a count of 10 the stored value may be off by 2, as
    // 8 is at most 10, but not by 3. The larger is put first because an unsigned difference below
    // zero would wrap.
    if (count <= 255) EXPECT_LE(4 * (stored > count ? stored - count : count - stored), count) << count;
    else
      EXPECT_EQ(stored, 255u) << count;
  }
  EXPECT_EQ(StoredPostingCount(UINT32_MAX), 255u);
}

TEST(PageProcessorTest, UntitledPageHasEmptyTitle) {
  ProcessedPage page = ProcessText("<p>Just text</p>", "a.htm");
  EXPECT_EQ(page.title, "");
  EXPECT_THAT(page.words, ElementsAre("just", "text"));
}

// A decoded index stream, read with nothing but the block codec.
struct DecodedIndex {
  std::string titles;
  std::vector<int16_t> entries;
  std::string words;
  std::vector<int32_t> starts;
  std::vector<int16_t> postings;
};

// Reads the sections by the offsets in the header. Titles and words are compressed blocks, while
// the others are plain little-endian numbers, each section ending where the next one starts. The
// postings have no section behind them and run to the end of the stream, so trailing bytes would
// show up as extra postings.
DecodedIndex Decode(const Bytes& stream) {
  DecodedIndex d;
  ByteView all(stream);
  auto offset = [&](size_t at) { return load_le<uint32_t>(stream.data() + at); };
  archive::BlockDecoder decoder;
  Bytes block;
  EXPECT_TRUE(archive::ReadBlock(all.subspan(offset(format::kIndexTitlesOffsetAt)), block, decoder));
  d.titles = ToString(block);
  EXPECT_TRUE(archive::ReadBlock(all.subspan(offset(format::kIndexWordsOffsetAt)), block, decoder));
  d.words = ToString(block);
  for (size_t at = offset(format::kIndexPageFilesOffsetAt); at < offset(format::kIndexWordsOffsetAt); at += 2)
    d.entries.push_back(load_le<int16_t>(stream.data() + at));
  for (size_t at = offset(format::kIndexPostingStartsOffsetAt); at < offset(format::kIndexPostingsOffsetAt); at += 4)
    d.starts.push_back(load_le<int32_t>(stream.data() + at));
  for (size_t at = offset(format::kIndexPostingsOffsetAt); at < stream.size(); at += 2)
    d.postings.push_back(load_le<int16_t>(stream.data() + at));
  return d;
}

// The entry is the number of the file in the archive, separate from the page number that the
// builder gives out itself.
void AddText(SearchIndexBuilder& main, int entry, std::string_view text, std::string_view name = "p.html") {
  PageProcessor proc;
  ProcessedPage page;
  proc.Process(as_bytes(text), name, page);
  main.AddProcessed(entry, page);
}

// The offsets follow from the sizes: a header of 28, then 9 bytes of titles to 37, one entry of 2
// to 39, 10 bytes of words to 49, two starts of 4 to 57, and one posting of 2, which makes 59
// bytes in all.
TEST(IndexWriterTest, TinyIndexByteForByte) {
  SearchIndexBuilder main;
  AddText(main, 5, "<title>T</title>ab");
  Bytes index;
  main.SaveIndex(index);
  // clang-format off
  const unsigned char golden[] = {
      'B', 'I', 'D', 'X', 1, 0, 0, 0,  // magic, version
      28, 0, 0, 0, 37, 0, 0, 0, 39, 0, 0, 0, 49, 0, 0, 0, 57, 0, 0, 0,  // offsets
      3, 0, 0, 0, 0, 0, 'T', '\r', '\n',    // titles block, stored
      5, 0,                                 // page 0 is entry 5
      4, 0, 0, 0, 0, 0, 'a', 'b', '\r', '\n',  // words block, stored
      0, 0, 0, 0, 1, 0, 0, 0,               // posting starts and total
      0, 0,                                 // postings of "ab": page 0
  };
  // clang-format on
  ASSERT_EQ(index.size(), sizeof golden);
  for (size_t i = 0; i < sizeof golden; ++i) EXPECT_EQ(std::to_integer<unsigned>(index[i]), golden[i]) << "byte " << i;
}

TEST(IndexWriterTest, BookWithoutPagesHasOneZeroPostingStart) {
  SearchIndexBuilder main;
  // A script is accepted but is no page, so the index stays empty.
  AddText(main, 0, "var x = 1;", "x.js");
  Bytes index;
  main.SaveIndex(index);
  DecodedIndex d = Decode(index);
  EXPECT_EQ(d.titles, "");
  EXPECT_TRUE(d.entries.empty());
  EXPECT_EQ(d.words, "");
  EXPECT_THAT(d.starts, ElementsAre(0));
  EXPECT_TRUE(d.postings.empty());
  EXPECT_EQ(main.PageCount(), 0u);
}

TEST(IndexWriterTest, CountsAndPostingsFollowPageOrder) {
  SearchIndexBuilder main;
  AddText(main, 2, "<title>One</title>shared alpha");
  // Only "no" is indexed here, because the single letters are too short to count as words.
  AddText(main, 3, "no w o r d s");
  AddText(main, 7, "<title>Three</title>SHARED beta alpha");
  AddText(main, 9, "shared");
  Bytes index;
  main.SaveIndex(index);
  DecodedIndex d = Decode(index);
  // A page without a title still gets an empty line, so that line n stays the title of page n.
  EXPECT_EQ(d.titles, "One\r\n\r\nThree\r\n\r\n");
  EXPECT_THAT(d.entries, ElementsAre(2, 3, 7, 9));
  EXPECT_EQ(d.words, "alpha\r\nbeta\r\nno\r\nshared\r\n");
  // A word's postings run from its own start to the next one: beta has those from 2 up to 3. The
  // extra last number, 7, is the total and closes the range of the last word.
  EXPECT_THAT(d.starts, ElementsAre(0, 2, 3, 4, 7));
  // alpha: pages 0, 2; beta: 2; no: 1; shared: 0, 2, 3.
  EXPECT_THAT(d.postings, ElementsAre(0, 2, 2, 1, 0, 2, 3));
  EXPECT_EQ(main.WordCount(), 4u);
}

// Page and entry numbers are 16-bit in the index: pages beyond that stay out rather than wrap.
TEST(IndexWriterTest, PagesThatDoNotFitTheIndexAreLeftOut) {
  SearchIndexBuilder main;
  // 32767 is the largest signed 16-bit number; the entry after it would turn negative.
  AddText(main, 32767, "<title>Last</title>fits");
  AddText(main, 32768, "<title>Beyond</title>wraps");
  EXPECT_EQ(main.PageCount(), 1u);
  EXPECT_EQ(main.UnindexedPages(), 1u);
  Bytes index;
  main.SaveIndex(index);
  DecodedIndex d = Decode(index);
  EXPECT_EQ(d.titles, "Last\r\n");
  EXPECT_THAT(d.entries, ElementsAre(32767));
  EXPECT_EQ(d.words, "fits\r\n");

  SearchIndexBuilder full;
  // The entry numbers repeat below 100, so only the page count can reach its limit: pages 0 to
  // 32767 fit, and the last of the 32769 does not.
  for (int e = 0; e < 32769; ++e) AddText(full, e % 100, "x");
  EXPECT_EQ(full.PageCount(), 32768u);
  EXPECT_EQ(full.UnindexedPages(), 1u);
}

TEST(IndexWriterTest, AddPageReadsTheFileAndReportsMissingFiles) {
  // The process number in the name keeps test runs at the same time out of each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quillet_html_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string page = (dir / "Page.HTM").string();
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before it is read. Binary mode keeps the line ends as written.
  std::ofstream(page, std::ios::binary) << "<title>Here</title>\n  some   words \n";
  std::string script = (dir / "s.js").string();
  std::ofstream(script, std::ios::binary) << "a\nb";

  SearchIndexBuilder main;
  Bytes out;
  ASSERT_TRUE(main.AddPage(page, 4, out));
  EXPECT_EQ(ToString(out), "<title>Here</title>\nsome words\n");
  ASSERT_TRUE(main.AddPage(script, 5, out));
  // The output holds the script alone: each call replaces what the one before left. The last line
  // had no end and gets LF, like the first.
  EXPECT_EQ(ToString(out), "a\nb\n");
  Status missing = main.AddPage((dir / "gone.html").string(), 6, out);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
  // Neither the script nor the missing file counts as a page.
  EXPECT_EQ(main.PageCount(), 1u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillet::html
