/*
 * Drives the archive reader with books built byte by byte, so that a header field, list, offset or
 * block can be set or broken on its own. A builder lays out a sound archive, the fixture writes
 * the bytes to a temporary file and opens it, and the tests then extract by path or fetch the
 * index. Three outcomes are kept apart: a wrong magic or version opens as an empty archive, damage
 * to the lists or the offset table fails at opening, and a damaged entry or index block fails only
 * when it is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/archive/block.h"
#include "core/archive/reader.h"
#include "tests/support/deflate_bomb.h"
#include "tests/support/temp_dir.h"

namespace quillet::archive {
namespace {

using testing::TempDir;
using testing::write_bytes;

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// A block head is six bytes, a 32-bit payload length and 16 bits of flags, both little-endian. The
// length counts the payload as stored, not as inflated.
std::string block(uint16_t flags, std::string_view payload) {
  return le32(static_cast<uint32_t>(payload.size())) + char(flags) + char(flags >> 8) + std::string(payload);
}

// A hand-made archive behind a 3-byte prefix; directories "", "Data", "ebook". Entries in file-list order:
//   0 "  readme.txt"      method 0, flag bits beyond the method set: "read me"
//   1 "  zero.bin"        length 0 with method 1: empty
//   2 " !notexist.html"   method 1, raw deflate of "hello"
//   3 " \"gone.htm"       offset 0: missing
//   4 " \"index.html"     method 1, a stored deflate block holding "abc"
//   5 " \"odd.dat"        method 5: empty
//   6 " \"past.end"       offset behind the end of the file
struct HandMade {
  static constexpr uint32_t kStart = 3;
  std::string bytes;
  HandMade(std::string_view index_payload = "IDX") {
    std::string dirs = block(0, "\r\nData\r\nebook\r\n");  // a stored capital still matches
    // The two bytes before a name give its directory by position in the list: two spaces for the
    // root, space and ! for Data, space and a double quote for ebook.
    std::string files = block(0,
                              "  readme.txt\r\n  zero.bin\r\n !notexist.html\r\n \"gone.htm\r\n \"index.html\r\n "
                              "\"odd.dat\r\n \"past.end\r\n");
    // Literals with a NUL carry their length. In the stored deflate block 0x03 0x00 is the length
    // 3 and 0xfc 0xff its complement; abc is a separate literal because the \xff escape would
    // swallow it as hex digits.
    std::vector<std::string> entries = {block(0x0100, "read me"), block(1, ""),
                                        block(1, std::string("\xcb\x48\xcd\xc9\xc9\x07\x00", 7)),
                                        block(1, std::string("\x01\x03\x00\xfc\xff"
                                                             "abc",
                                                             8)),
                                        block(5, "zz")};
    // Prefix 3, header 16, lists 21 and 98, table 28: the first entry block starts at 166, counted
    // from the start of the file.
    uint32_t at = kStart + 16 + static_cast<uint32_t>(dirs.size() + files.size()) + 7 * 4;
    std::vector<uint32_t> offsets;
    std::string body;
    for (size_t i = 0; i < entries.size(); ++i) {
      offsets.push_back(at + static_cast<uint32_t>(body.size()));
      body += entries[i];
    }
    uint32_t index_at = at + static_cast<uint32_t>(body.size());
    // Seven slots share five blocks: entry 3 gets 0, so offsets[3] belongs to entry 4 and
    // offsets[4] to entry 5.
    std::string table = le32(offsets[0]) + le32(offsets[1]) + le32(offsets[2]) + le32(0) + le32(offsets[3]) +
                        le32(offsets[4]) + le32(0xFFFFFF00u);
    bytes = "EXE" + std::string("QLBX") + le32(1) + le32(4) + le32(index_at) + dirs + files + table + body +
            block(0, index_payload);
  }
};

class ReaderTest : public ::testing::Test {
 protected:
  // Rewrites the one m_path on each call, so a test must be done with a reader before it opens
  // other bytes. When opening fails, the test is marked failed and the result is null, so callers
  // need ASSERT_TRUE before they use it.
  std::unique_ptr<ArchiveReader> open(const std::string& bytes, uint64_t start = HandMade::kStart) {
    write_bytes(m_path, bytes);
    auto arch = ArchiveReader::OpenRead(m_path, start);
    EXPECT_TRUE(arch.has_value()) << (arch ? "" : arch.error().describe());
    return arch ? std::move(*arch) : nullptr;
  }
  // An error becomes "<error>" so that it cannot pass for the empty result that a missing path
  // gives.
  static std::string text(const Result<Bytes>& r) { return r ? std::string(as_text(*r)) : "<error>"; }

  TempDir m_dir;
  std::string m_path = m_dir.str("book");
};

TEST_F(ReaderTest, ExtractFoldsCaseAndSplitsAtTheLastBackslash) {
  auto arch = open(HandMade().bytes);
  ASSERT_TRUE(arch);
  EXPECT_EQ(arch->Status(), ArchiveStatus::Ok);
  EXPECT_EQ(arch->EntryCount(), 7u);
  // Only a backslash separates, so ebook/index.html is looked up as a name in the root. The split
  // is at the last one: \ebook\index.html asks for a directory \ebook, which the list lacks, while
  // \readme.txt leaves the empty name of the root.
  struct Case {
    std::string path;
    std::string data;
  };
  // clang-format off
  const Case cases[] = {
      {"readme.txt", "read me"},        {"\\readme.txt", "read me"},   {"README.TXT", "read me"},
      {"EBOOK\\Index.HTML", "abc"},     {"ebook\\index.html", "abc"},  {"ebook/index.html", ""},
      {"\\ebook\\index.html", ""},      {"data\\notexist.html", "hello"}, {"zero.bin", ""},
      {"ebook\\odd.dat", ""},           {"ebook\\gone.htm", ""},       {"ebook\\past.end", ""},
      {"nodir\\readme.txt", ""},        {"", ""},                      {"ebook\\", ""},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(text(arch->Extract(c.path)), c.data) << c.path;
}

TEST_F(ReaderTest, MissingEntriesFallBackToTheNotFoundPageOnce) {
  auto arch = open(HandMade().bytes);
  ASSERT_TRUE(arch);
  arch->SetNotFoundPath("Data\\NotExist.html");
  for (const char* missing : {"nothing.html", "ebook\\gone.htm", "ebook\\past.end", "ebook/index.html", "x\\y\\z"})
    EXPECT_EQ(text(arch->Extract(missing)), "hello") << missing;
  EXPECT_EQ(text(arch->Extract("ebook\\index.html")), "abc");
  EXPECT_EQ(text(arch->Extract("ebook\\odd.dat")), "");  // present, unknown method: no substitution
  // FindEntry takes no account of the not-found page, so a caller can tell a real entry from a
  // substituted one.
  EXPECT_FALSE(arch->FindEntry("nothing.html"));
  EXPECT_EQ(arch->FindEntry("EBOOK\\INDEX.HTML"), 4u);
  EXPECT_FALSE(arch->FindEntry("ebook\\gone.htm"));

  arch->SetNotFoundPath("data\\absent.html");  // a missing not-found page gives nothing, no loop
  EXPECT_EQ(text(arch->Extract("nothing.html")), "");
  EXPECT_EQ(text(arch->Extract("data\\absent.html")), "");
}

TEST_F(ReaderTest, EntryPathsAndDirNames) {
  auto arch = open(HandMade().bytes);
  ASSERT_TRUE(arch);
  // The root's empty name still gets its backslash, and Data keeps its stored capital. Out of
  // range, an entry gives an empty path and a directory gives ":".
  EXPECT_EQ(arch->EntryPath(0), "\\readme.txt");
  EXPECT_EQ(arch->EntryPath(2), "Data\\notexist.html");
  EXPECT_EQ(arch->EntryPath(4), "ebook\\index.html");
  EXPECT_EQ(arch->EntryPath(7), "");
  EXPECT_EQ(arch->DirName(0), "");
  EXPECT_EQ(arch->DirName(2), "ebook");
  EXPECT_EQ(arch->DirName(3), ":");
  EXPECT_EQ(arch->DirName(-1), ":");
  for (uint32_t e : {0u, 2u, 4u}) {
    EXPECT_TRUE(arch->FindEntry(arch->EntryPath(e))) << e;
  }
}

TEST_F(ReaderTest, IndexStreamIsDecodedOnceAndKept) {
  auto arch = open(HandMade().bytes);
  ASSERT_TRUE(arch);
  auto first = arch->IndexStream();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(as_text(*first), "IDX");
  auto second = arch->IndexStream();
  EXPECT_EQ(second->data(), first->data());
}

TEST_F(ReaderTest, WrongMagicOrVersionReadsAsEmpty) {
  struct Case {
    std::string bytes;
    ArchiveStatus status;
  };
  std::string good = HandMade().bytes;
  std::string wrong_version = good;
  wrong_version[3 + 4] = 2;
  // substr(7) drops the prefix and the magic. The bare prefix ends where the archive should start,
  // which counts as a wrong magic and not as damage.
  const Case cases[] = {{"EXEQLBY" + good.substr(7), ArchiveStatus::WrongMagic},
                        {wrong_version, ArchiveStatus::WrongVersion},
                        {"EXE", ArchiveStatus::WrongMagic}};
  for (const Case& c : cases) {
    auto arch = open(c.bytes);
    ASSERT_TRUE(arch);
    EXPECT_EQ(arch->Status(), c.status);
    EXPECT_EQ(arch->EntryCount(), 0u);
    arch->SetNotFoundPath("data\\notexist.html");
    EXPECT_EQ(text(arch->Extract("readme.txt")), "");
    EXPECT_EQ(arch->IndexStream()->size(), 0u);
  }
}

TEST_F(ReaderTest, OtherWidthLeavesNoIndexAndListsFollowAtOnce) {
  // With this width the header has no index offset and is 12 bytes long. The table still holds
  // 32-bit offsets: here a single one, 38, which points just behind itself.
  std::string bytes = "EXE" + std::string("QLBX") + le32(1) + le32(8) + block(0, "\r\n") + block(0, "  a\r\n");
  bytes += le32(static_cast<uint32_t>(bytes.size() + 4)) + block(0, "A");
  auto arch = open(bytes);
  ASSERT_TRUE(arch);
  EXPECT_EQ(text(arch->Extract("a")), "A");
  EXPECT_EQ(arch->IndexStream()->size(), 0u);
}

TEST_F(ReaderTest, DamageIsAnErrorNotACrash) {
  const std::string good = HandMade().bytes;
  const size_t lists_end = 3 + 16 + 21 + 6 + 92;  // behind the file list
  // In the last two cases, 28673 line ends make one directory more than the 224 * 128 codes, and
  // 5000 files need a table of 20000 bytes where only 19999 follow the list.
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::string huge_dir_length = good;
  huge_dir_length.replace(19, 4, le32(0xFFFFFFF0u));
  std::string huge_file_length = good;
  huge_file_length.replace(3 + 16 + 21, 4, le32(0x7FFFFFFFu));
  // clang-format off
  const Case cases[] = {
      {"header cut in the version", good.substr(0, 9)},
      {"cut in the directory block head", good.substr(0, 3 + 16 + 3)},
      {"directory length past the end", huge_dir_length},
      {"file list length past the end", huge_file_length},
      {"offset table cut short", good.substr(0, lists_end + 10)},
      {"more directories than codes reach",
       "EXE" + std::string("QLBX") + le32(1) + le32(4) + le32(0) + block(0, repeat("\r\n", 28673)) +
           block(0, "") + good},
      {"more files than the table can hold", "EXE" + std::string("QLBX") + le32(1) + le32(4) + le32(0) +
                                                 block(0, "\r\n") + block(0, repeat("\n", 5000)) + repeat("x", 19999)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(m_path, c.bytes);
    // Opened directly, because open() would report the expected error as a test failure.
    auto arch = ArchiveReader::OpenRead(m_path, HandMade::kStart);
    ASSERT_FALSE(arch.has_value());
    EXPECT_EQ(arch.error().code, ErrorCode::Corrupt);
  }
}

TEST_F(ReaderTest, DamagedEntryOrIndexBlockIsAnErrorWithoutSubstitution) {
  HandMade m;
  std::string bytes = m.bytes;
  size_t hello = bytes.find(std::string("\xcb\x48\xcd", 3));
  bytes[hello] = '\xff';  // an invalid block type
  auto arch = open(bytes);
  ASSERT_TRUE(arch);
  // This page reads well, so a wrong substitution would show up as success.
  arch->SetNotFoundPath("readme.txt");
  EXPECT_FALSE(arch->Extract("data\\notexist.html").has_value());

  std::string cut = HandMade().bytes;
  cut.resize(cut.size() - 1);  // the index block now runs past the end
  arch = open(cut);
  // Opening does not decode the index block, so a cut there leaves the entries usable.
  ASSERT_TRUE(arch);
  EXPECT_FALSE(arch->IndexStream().has_value());
  EXPECT_EQ(text(arch->Extract("readme.txt")), "read me");
}

TEST_F(ReaderTest, InflationBombInAListIsRefused) {
  // A file list that inflates to more than any list could need (77 MiB of zeros, about 120 KiB).
  const std::string deflated = testing::DeflatedZeros(300000);
  // Flag 1 marks the list as deflated. Opening has to inflate it to learn the names, so the
  // refusal comes from OpenRead itself.
  std::string bytes = "EXE" + std::string("QLBX") + le32(1) + le32(4) + le32(0) + block(0, "\r\n") + block(1, deflated);
  write_bytes(m_path, bytes);
  auto arch = ArchiveReader::OpenRead(m_path, HandMade::kStart);
  ASSERT_FALSE(arch.has_value());
  EXPECT_EQ(arch.error().code, ErrorCode::Corrupt);
}

// An entry or the index that inflates far beyond what an archive of its size can hold is damage,
// refused before it costs more memory than that bound; the same block in an archive large enough
// to hold it plausibly reads back.
TEST_F(ReaderTest, BlocksInflateAtMostToWhatTheArchivePlausiblyHolds) {
  // Exceeds the smallest bound by 4 MiB, so the size of the archive around the block decides
  // whether it is accepted.
  const size_t inflated = kMinBlockOutputBound + (size_t{4} << 20);
  const std::string bomb = block(1, testing::DeflatedZeros(testing::MatchesFor(inflated)));
  // Places the bomb twice, as the entry big.bin and as the index block, so one archive tests both
  // ways of reading.
  auto book = [&](const std::string& filler) {
    const std::string dirs = block(0, "\r\n");
    const std::string files = block(0, "  big.bin\r\n  filler.bin\r\n");
    const uint32_t at = HandMade::kStart + 16 + static_cast<uint32_t>(dirs.size() + files.size()) + 2 * 4;
    const uint32_t filler_at = at + static_cast<uint32_t>(bomb.size());
    const uint32_t index_at = filler_at + static_cast<uint32_t>(filler.size());
    return "EXE" + std::string("QLBX") + le32(1) + le32(4) + le32(index_at) + dirs + files + le32(at) +
           le32(filler_at) + bomb + filler + bomb;
  };

  auto small = open(book(block(0, "x")));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->MaxBlockOutput(), kMinBlockOutputBound);
  auto entry = small->Extract("big.bin");
  ASSERT_FALSE(entry.has_value());
  EXPECT_EQ(entry.error().code, ErrorCode::Corrupt);
  // The wording tells this refusal from other damage, which has the same error code.
  EXPECT_NE(entry.error().message.find("plausibly"), std::string::npos) << entry.error().message;
  auto index = small->IndexStream();
  ASSERT_FALSE(index.has_value());
  EXPECT_EQ(index.error().code, ErrorCode::Corrupt);

  // Stored filler makes the archive large enough: inflated / 32 bytes and more.
  auto large = open(book(block(0, std::string(inflated / kMaxInflateRatio, 'f'))));
  ASSERT_TRUE(large);
  EXPECT_GE(large->MaxBlockOutput(), inflated);
  auto read = large->Extract("big.bin");
  ASSERT_TRUE(read.has_value()) << read.error().describe();
  EXPECT_GE(read->size(), inflated);
  EXPECT_TRUE(large->IndexStream().has_value());
}

}  // namespace
}  // namespace quillet::archive
