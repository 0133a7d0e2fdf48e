#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/archive/block.h"
#include "core/archive/container.h"
#include "core/archive/reader.h"
#include "core/archive/writer.h"
#include "core/html/page_processor.h"
#include "tests/support/temp_dir.h"

namespace quillet::archive {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_bytes;

std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

class WriterTest : public ::testing::Test {
 protected:
  // Packs the tree behind `prefix` in a fresh file.
  Result<BuildStats> pack(const std::string& prefix, const WriterLimits& limits = {}, std::string root = {}) {
    write_bytes(m_book, prefix);
    auto writer = ArchiveWriter::OpenAppend(m_book);
    EXPECT_TRUE(writer.has_value());
    (*writer)->SetLimits(limits);
    return (*writer)->BuildFrom(root.empty() ? m_tree.str() : root);
  }
  std::unique_ptr<ArchiveReader> open(uint64_t start) {
    auto arch = ArchiveReader::OpenRead(m_book, start);
    EXPECT_TRUE(arch.has_value());
    return arch ? std::move(*arch) : nullptr;
  }

  TempDir m_tree;
  TempDir m_out;
  std::string m_book = m_out.str("book");
};

// Progress counts bytes as well as files, so that one large file among small ones moves the bar
// by its size rather than by one step.
TEST_F(WriterTest, ProgressCountsFilesAndTheirBytes) {
  m_tree.write("a.txt", "hi");
  m_tree.write("big.bin", std::string(100000, 'x'));
  m_tree.write("z/c.css", "x{}");
  write_bytes(m_book, "STUB");
  auto writer = ArchiveWriter::OpenAppend(m_book);
  ASSERT_TRUE(writer.has_value());
  std::vector<PackProgress> seen;
  auto stats = (*writer)->BuildFrom(m_tree.str(), [&seen](const PackProgress& p) { seen.push_back(p); });
  ASSERT_TRUE(stats.has_value()) << stats.error().describe();
  ASSERT_EQ(seen.size(), 3u);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].files_done, i + 1);
    EXPECT_EQ(seen[i].files_total, 3u);
    EXPECT_EQ(seen[i].bytes_total, 100005u);
  }
  // File-list order: a.txt, big.bin, then the folder's c.css.
  EXPECT_EQ(seen[0].bytes_done, 2u);
  EXPECT_EQ(seen[1].bytes_done, 100002u);
  EXPECT_EQ(seen[2].bytes_done, 100005u);
}

TEST_F(WriterTest, TinyTreeGivesTheGoldenBytes) {
  m_tree.write("a.txt", "hi");
  m_tree.write("Sub/B.css", "x{}");
  m_tree.write(".hidden", "no");
  m_tree.write(".git/config", "no");
  std::filesystem::create_directories(m_tree.path() / "Empty/Deeper");
  auto stats = pack("STUB");
  ASSERT_TRUE(stats.has_value()) << stats.error().describe();
  EXPECT_EQ(stats->files, 2u);
  EXPECT_EQ(stats->bytes_in, 5u);

  const std::string golden = std::string("STUB") + "QLBX" + le32(1) + le32(4) + le32(82) +   // header, index at 82
                             le32(7) + std::string("\0\0", 2) + "\r\nsub\r\n" +              // directory list, stored
                             le32(18) + std::string("\0\0", 2) + "  a.txt\r\n !b.css\r\n" +  // file list
                             le32(65) + le32(73) +                                           // offset table
                             le32(2) + std::string("\0\0", 2) + "hi" +                       // a.txt at 65
                             le32(3) + std::string("\0\0", 2) + "x{}";                       // sub\b.css at 73
  std::string bytes = read_file(m_book);
  ASSERT_GE(bytes.size(), golden.size());
  EXPECT_EQ(bytes.substr(0, golden.size()), golden);

  // The last block is the search index the page processor saves for a tree without pages.
  Bytes expected_index;
  html::SearchIndexBuilder().SaveIndex(expected_index);
  Bytes index;
  BlockDecoder decoder;
  auto used = ReadBlock(as_bytes(bytes).subspan(82), index, decoder);
  ASSERT_TRUE(used.has_value());
  EXPECT_EQ(82 + *used, bytes.size());
  EXPECT_EQ(index, expected_index);
  EXPECT_EQ(stats->bytes_out, bytes.size() - 4);
}

TEST_F(WriterTest, RoundTripThroughTheReader) {
  std::string noise(20000, '\0');
  uint32_t x = 1;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  std::string text(50000, 'a');
  m_tree.write("Pages/Index.HTML", "<html><title>T</title><body>Hello</body></html>");
  m_tree.write("Pages/Pic.bin", noise);
  m_tree.write("Pages/Text.txt", text);
  m_tree.write("empty.dat", "");
  m_tree.write("Only/Sub/deep.txt", "deep");
  auto stats = pack("PROGRAM");
  ASSERT_TRUE(stats.has_value()) << stats.error().describe();
  auto arch = open(7);
  ASSERT_TRUE(arch);
  EXPECT_EQ(arch->EntryCount(), 6u);  // the five files and the posting counts
  EXPECT_EQ(arch->DirName(0), "");
  EXPECT_EQ(arch->DirName(1), "only\\sub");  // "only" holds no file directly
  EXPECT_EQ(arch->DirName(2), "pages");
  EXPECT_EQ(arch->DirName(3), ":");
  EXPECT_EQ(as_text(*arch->Extract("PAGES\\pic.bin")), noise);  // stored: deflate cannot shrink it
  EXPECT_EQ(as_text(*arch->Extract("pages\\text.txt")), text);
  EXPECT_EQ(arch->Extract("empty.dat")->size(), 0u);
  EXPECT_TRUE(arch->FindEntry("empty.dat"));
  EXPECT_EQ(as_text(*arch->Extract("only\\sub\\deep.txt")), "deep");
  EXPECT_TRUE(arch->FindEntry("pages\\index.html"));
  EXPECT_EQ(arch->EntryPath(0), "\\.search-counts");
  EXPECT_EQ(arch->EntryPath(1), "\\empty.dat");
  EXPECT_EQ(stats->pages, 1u);
  EXPECT_GT(arch->IndexStream()->size(), 0u);
  // The stored noise block uses method 0: its payload is the file itself.
  std::string bytes = read_file(m_book);
  EXPECT_NE(bytes.find(le32(20000) + std::string("\0\0", 2) + noise.substr(0, 16)), std::string::npos);
}

// A book with pages carries the counts of its index's postings in an entry at the root, also when
// the root holds no file of its own; a book without pages has none.
TEST_F(WriterTest, PostingCountsGoWithTheIndexOfABookWithPages) {
  const struct {
    const char* name;
    std::vector<std::string> files;
    bool counts;
  } cases[] = {
      {"pages at the root", {"index.html"}, true},
      {"pages only in a folder", {"pages/index.html"}, true},
      {"no pages", {"notes.txt"}, false},
  };
  for (const auto& c : cases) {
    TempDir tree;
    for (const std::string& file : c.files) tree.write(file, "<title>T</title>hello hello world");
    auto stats = pack("PROGRAM", {}, tree.str());
    ASSERT_TRUE(stats.has_value()) << c.name << ": " << stats.error().describe();
    auto arch = open(7);
    ASSERT_TRUE(arch) << c.name;
    EXPECT_EQ(arch->EntryCount(), c.files.size() + (c.counts ? 1 : 0)) << c.name;
    EXPECT_EQ(arch->FindEntry(".search-counts").has_value(), c.counts) << c.name;
    if (!c.counts) continue;
    auto counts = arch->Extract(".search-counts");
    ASSERT_TRUE(counts) << c.name;
    // Magic, two postings ("hello" twice, "world" once; one-letter words are not indexed).
    EXPECT_EQ(as_text(*counts).substr(0, 8), std::string("BTFQ\2\0\0\0", 8)) << c.name;
    EXPECT_EQ(as_text(*counts).substr(8), std::string("\2\1", 2)) << c.name;
  }
}

// Files of a megabyte and more are read and deflated before the others, yet every entry keeps its
// place: blocks lie in file-list order, each entry reads back as written, and packing the same tree
// twice gives the same bytes.
TEST_F(WriterTest, LargeFilesStartFirstButKeepTheirPlace) {
  std::string noise(size_t{1} << 20, '\0');
  uint32_t x = 1;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  std::string words;
  for (int i = 0; words.size() < (size_t{3} << 19); ++i) words += "word" + std::to_string(i % 5000) + " ";
  std::map<std::string, std::string> files = {
      {"a.txt", "first"},
      {"b.bin", noise},
      {"c.html", "<title>Big</title><p>" + words + "</p>"},
      {"d.txt", words},
      {"e.html", "<title>Small</title><p>word1 tail</p>"},
      {"f/g.txt", "last"},
  };
  for (int i = 0; i < 40; ++i) files["m/small" + std::to_string(100 + i) + ".txt"] = "small file " + std::to_string(i);
  for (const auto& [name, data] : files) m_tree.write(name, data);

  ASSERT_TRUE(pack("PROGRAM").has_value());
  const std::string first = read_file(m_book);
  ASSERT_TRUE(pack("PROGRAM").has_value());
  EXPECT_EQ(read_file(m_book), first);

  auto arch = open(7);
  ASSERT_TRUE(arch);
  for (const auto& [name, data] : files) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '/', '\\');
    auto got = arch->Extract(path);
    ASSERT_TRUE(got) << name;
    // Pages come back compacted; the big page's text is one line already.
    if (name.ends_with(".html")) EXPECT_EQ(as_text(*got), data + "\r\n") << name;
    else
      EXPECT_EQ(as_text(*got), data) << name;
  }
  // The offset table follows the header and the two list blocks; offsets rise with entry numbers
  // (but for the posting counts, written after the index they go with).
  ByteView bytes = as_bytes(first);
  size_t table = 7 + format::kArchiveHeaderSize;
  for (int list = 0; list < 2; ++list) table += format::kBlockHeadSize + ParseBlockHead(bytes.subspan(table, 6)).length;
  uint32_t last = 0;
  for (size_t e = 0; e < arch->EntryCount(); ++e) {
    if (arch->EntryPath(static_cast<uint32_t>(e)) == "\\.search-counts") continue;
    uint32_t offset = 0;
    for (int b = 3; b >= 0; --b) offset = offset << 8 | std::to_integer<uint32_t>(bytes[table + 4 * e + b]);
    EXPECT_GT(offset, last) << arch->EntryPath(static_cast<uint32_t>(e));
    last = offset;
  }
}

TEST_F(WriterTest, SignedBookVerifiesAndOneChangedByteBreaksIt) {
  m_tree.write("a.txt", "alpha");
  write_bytes(m_book, std::string(5000, 'p'));
  auto p = AppendPlaceholderTrailer(m_book);
  ASSERT_TRUE(p.has_value());
  {
    auto writer = ArchiveWriter::OpenAppend(m_book);
    ASSERT_TRUE((*writer)->BuildFrom(m_tree.str()).has_value());
  }
  EXPECT_EQ(FindContainer(m_book)->state, ContainerState::None);
  ASSERT_TRUE(SignContainer(m_book, *p).has_value());
  auto found = FindContainer(m_book);
  EXPECT_EQ(found->state, ContainerState::Sound);
  EXPECT_EQ(found->trailer_offset, 5000u);
  auto arch = open(5032);
  EXPECT_EQ(as_text(*arch->Extract("a.txt")), "alpha");
  std::string bytes = read_file(m_book);
  bytes[5100] ^= 1;
  write_bytes(m_book, bytes);
  EXPECT_EQ(FindContainer(m_book)->state, ContainerState::Damaged);
}

TEST_F(WriterTest, RefusesTreesTheFormatCannotHoldAndLeavesTheFileAsItWas) {
  struct Case {
    std::string name;
    std::vector<std::string> files;
    WriterLimits limits;
  };
  WriterLimits dirs, entries, pages, offsets;
  dirs.max_directories = 2;
  entries.max_entries = 3;
  pages.max_pages = 1;
  offsets.max_offset = 95;  // the header and lists fit; the entries do not
  const Case cases[] = {
      {"three folders holding files", {"a.txt", "x/b.txt", "y/c.txt"}, dirs},
      {"four entries", {"a", "b", "c", "d"}, entries},
      {"three pages and their search counts", {"a.html", "b.html", "c.html"}, entries},
      {"two folders of pages and the root the search counts need", {"x/a.html", "y/b.html"}, dirs},
      {"two pages", {"a.html", "b.htm", "c.js"}, pages},
      {"offsets past the limit", {"a.txt", "b.txt", "c.txt", "d.txt"}, offsets},
      {"two names that fold alike", {"Read.me", "READ.ME"}, {}},
      {"two folders that fold alike", {"Dir/a", "dir/b"}, {}},
      {"a name with a backslash", {"a\\b"}, {}},
      {"a name with a line break", {"a\nb"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tree;
    for (const auto& f : c.files) tree.write(f, std::string(40, 'z') + f);
    auto stats = pack("PROGRAM", c.limits, tree.str());
    ASSERT_FALSE(stats.has_value());
    EXPECT_FALSE(stats.error().message.empty());
    EXPECT_EQ(read_file(m_book), "PROGRAM");
  }
}

TEST_F(WriterTest, LinksAreFollowedButLoopsAndOddFilesAreNot) {
  m_tree.write("real/a.txt", "A");
  std::filesystem::create_directory_symlink(m_tree.path() / "real", m_tree.path() / "alias");
  std::filesystem::create_directory_symlink(m_tree.path(), m_tree.path() / "real/loop");
  std::filesystem::create_symlink(m_tree.path() / "nowhere", m_tree.path() / "dangling.txt");
  ASSERT_EQ(::mkfifo((m_tree.str("pipe.txt")).c_str(), 0600), 0);
  auto stats = pack("");
  ASSERT_TRUE(stats.has_value()) << stats.error().describe();
  EXPECT_EQ(stats->files, 1u);
}

TEST_F(WriterTest, MissingRootIsAnError) {
  write_bytes(m_book, "P");
  auto writer = ArchiveWriter::OpenAppend(m_book);
  auto stats = (*writer)->BuildFrom(m_tree.str("absent"));
  ASSERT_FALSE(stats.has_value());
  EXPECT_EQ(read_file(m_book), "P");
}

}  // namespace
}  // namespace quillet::archive
