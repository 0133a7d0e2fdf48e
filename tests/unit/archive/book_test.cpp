/*
 * Checks how OpenBook sorts a file into a bare program, a damaged container, an unreadable archive
 * or an opened book. The helpers build signed files in a fixed order: program bytes, placeholder
 * trailer, whatever follows it, then the signature. The table test cuts or alters those bytes and
 * compares the resulting state, under both the full check and the length check. Damage is reported
 * as a state of a successful result, whereas a path that cannot be read as a file gives an error.
 */
#include "core/archive/book.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/archive/writer.h"
#include "tests/support/temp_dir.h"

namespace quillet::archive {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_bytes;

constexpr uint64_t kProgramSize = 5000;
// The trailer takes 32 bytes, so the archive begins at 5000 + 32 = 5032.
constexpr size_t kArchiveStart = kProgramSize + 32;

// A signed book: a program of kProgramSize bytes, the trailer and an archive holding a.txt.
std::string make_book(const TempDir& dir) {
  TempDir tree;
  tree.write("a.txt", "alpha");
  const std::string path = dir.str("book");
  write_bytes(path, std::string(kProgramSize, 'p'));
  auto trailer = AppendPlaceholderTrailer(path);
  EXPECT_TRUE(trailer.has_value());
  {
    // The writer's scope ends before SignContainer runs, because the signature covers the bytes as
    // they stand at that moment and a later write would count as damage.
    auto writer = ArchiveWriter::OpenAppend(path);
    EXPECT_TRUE(writer.has_value());
    EXPECT_TRUE((*writer)->BuildFrom(tree.str()).has_value());
  }
  EXPECT_TRUE(SignContainer(path, *trailer).has_value());
  return read_file(path);
}

// The program bytes, a placeholder trailer and `behind`, signed as they are.
std::string sign_behind_program(const TempDir& dir, const std::string& behind) {
  const std::string path = dir.str("signed");
  write_bytes(path, std::string(kProgramSize, 'p'));
  auto trailer = AppendPlaceholderTrailer(path);
  EXPECT_TRUE(trailer.has_value());
  // The argument is built in full before write_bytes opens the file and empties it, so reading and
  // rewriting the same path in one statement loses nothing.
  write_bytes(path, read_file(path) + behind);
  EXPECT_TRUE(SignContainer(path, *trailer).has_value());
  return read_file(path);
}

std::string with_byte_flipped(std::string bytes, size_t at) {
  // Flipping one bit always changes the byte and keeps the length, so a length check alone cannot
  // notice it.
  bytes[at] ^= 0x01;
  return bytes;
}

TEST(OpenBookTest, TellsBareProgramsDamageAndBooksApart) {
  TempDir dir;
  const std::string good = make_book(dir);
  struct Case {
    std::string name;
    std::string bytes;
    ContainerCheck check;
    BookState state;
    ArchiveStatus status = ArchiveStatus::Ok;  // of an opened archive
  };
  // Offsets within the trailer decide several cases. The check value sits 16 bytes in, at 5016,
  // and the second marker 20 bytes in, at 5020. Cutting at 5020 thus removes the second marker and
  // leaves no recognisable trailer, while cutting the last byte of the file leaves the trailer
  // whole but its stored length wrong.
  const Case cases[] = {
      {"bare program", std::string(kProgramSize, 'p'), ContainerCheck::Whole, BookState::NoContainer},
      {"good book", good, ContainerCheck::Whole, BookState::Opened},
      {"good book, length checked", good, ContainerCheck::Length, BookState::Opened},
      {"cut by one byte", good.substr(0, good.size() - 1), ContainerCheck::Whole, BookState::DamagedContainer},
      {"cut by one byte, length checked", good.substr(0, good.size() - 1), ContainerCheck::Length,
       BookState::DamagedContainer},
      {"trailer cut off", good.substr(0, kProgramSize + 20), ContainerCheck::Whole, BookState::NoContainer},
      {"one byte changed", with_byte_flipped(good, good.size() - 1), ContainerCheck::Whole,
       BookState::DamagedContainer},
      {"stored check value changed", with_byte_flipped(good, kProgramSize + 16), ContainerCheck::Whole,
       BookState::DamagedContainer},
      // Without the check value a changed byte in the archive shows only where it is read.
      {"one byte changed, length checked", with_byte_flipped(good, good.size() - 1), ContainerCheck::Length,
       BookState::Opened},
      {"sound trailer before a cut archive", sign_behind_program(dir, good.substr(kArchiveStart, 20)),
       ContainerCheck::Whole, BookState::UnreadableArchive},
      // An archive of another kind is no damage: its status tells, and it reads as empty.
      {"sound trailer before no archive", sign_behind_program(dir, std::string(40, '\xff')), ContainerCheck::Whole,
       BookState::Opened, ArchiveStatus::WrongMagic},
      {"archive magic changed, length checked", with_byte_flipped(good, kArchiveStart), ContainerCheck::Length,
       BookState::Opened, ArchiveStatus::WrongMagic},
  };
  const std::string path = dir.str("case");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(path, c.bytes);
    auto book = OpenBook(path, c.check);
    ASSERT_TRUE(book.has_value()) << book.error().describe();
    EXPECT_EQ(book->state, c.state);
    // The archive pointer is set exactly when the state is Opened, even if the archive's own
    // status is WrongMagic, so callers must look at both.
    EXPECT_EQ(book->archive != nullptr, c.state == BookState::Opened);
    if (book->archive) {
      EXPECT_EQ(book->archive->Status(), c.status);
    }
    // Without a container there is no trailer whose offset could be compared.
    if (c.state == BookState::NoContainer) continue;
    EXPECT_EQ(book->trailer_offset, kProgramSize);
    if (c.state == BookState::DamagedContainer || c.state == BookState::UnreadableArchive) {
      EXPECT_FALSE(book->damage.message.empty());
    }
  }
}

TEST(OpenBookTest, OpenedBookReadsItsEntries) {
  TempDir dir;
  const std::string path = dir.str("book");
  // make_book already leaves its file at this path; the same bytes are written over it.
  write_bytes(path, make_book(dir));
  auto book = OpenBook(path);
  ASSERT_TRUE(book.has_value());
  ASSERT_EQ(book->state, BookState::Opened);
  EXPECT_EQ(book->archive->Status(), ArchiveStatus::Ok);
  auto entry = book->archive->Extract("a.txt");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry->data()), entry->size()), "alpha");
}

TEST(OpenBookTest, UnreadableFileIsAnError) {
  TempDir dir;
  // Nothing was created under this name, so the failure must come back as an error and not as
  // NoContainer.
  EXPECT_FALSE(OpenBook(dir.str("absent")).has_value());
  EXPECT_FALSE(OpenBook(dir.str()).has_value()) << "a folder";
}

}  // namespace
}  // namespace quillet::archive
