#include <gtest/gtest.h>
#include <libdeflate.h>

#include <fstream>
#include <string>

#include "core/archive/container.h"
#include "core/archive/crc.h"
#include "core/archive/format.h"
#include "core/base/endian.h"
#include "tests/support/temp_dir.h"

namespace quillet::archive {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_bytes;

// Program bytes that never hold the marker: a repeating byte pattern.
std::string image(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7) % 23);
  return s;
}

// The lookup's outcome as one comparable text: "none", "damaged", "sound at P" or "error: ...".
std::string lookup(const std::string& path, ContainerCheck check = ContainerCheck::Whole) {
  auto found = FindContainer(path, check);
  if (!found) return "error: " + found.error().describe();
  switch (found->state) {
    case ContainerState::None: return "none";
    case ContainerState::Damaged: return "damaged";
    case ContainerState::Sound: return "sound at " + std::to_string(found->trailer_offset);
  }
  return "?";
}

std::string sound_at(uint64_t p) { return "sound at " + std::to_string(p); }

// Writes image(prefix) + placeholder + archive bytes and signs it; returns P.
uint64_t make_container(const std::string& path, size_t prefix, size_t archive_size) {
  write_bytes(path, image(prefix));
  auto p = AppendPlaceholderTrailer(path);
  EXPECT_TRUE(p.has_value());
  std::string all = read_file(path) + image(archive_size);
  write_bytes(path, all);
  EXPECT_TRUE(SignContainer(path, *p).has_value());
  return *p;
}

TEST(ContainerTest, FindsSignedTrailerAtAndJustBehindPieceBoundaries) {
  TempDir dir;
  std::string path = dir.str("book");
  // Trailers at multiples of 4064 and up to 31 bytes behind, including across the 1 MiB read size.
  for (size_t base : {size_t{4064}, size_t{2 * 4064}, size_t{4096}, size_t{1} << 20, (size_t{1} << 20) - 4064})
    for (size_t delta : {0, 1, 12, 20, 31, 32}) {
      SCOPED_TRACE("trailer at " + std::to_string(base + delta));
      uint64_t p = make_container(path, base + delta, 1);
      EXPECT_EQ(lookup(path), sound_at(p));
      EXPECT_EQ(lookup(path, ContainerCheck::Length), sound_at(p));
    }
}

TEST(ContainerTest, NoTrailerCases) {
  TempDir dir;
  std::string path = dir.str("book");
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::string trailer_only = std::string("~CONTREGION~") + std::string(8, '\0') + "~CONTREGION~";
  Case cases[] = {
      {"empty file", ""},
      {"plain program", image(100000)},
      {"4096 bytes with a trailer inside", image(4064) + trailer_only},
      {"trailer before offset 4064", image(4000) + trailer_only + image(5000)},
      {"trailer with nothing behind it", image(5000) + trailer_only},
      {"second marker 21 bytes behind", image(5000) + "~CONTREGION~" + std::string(9, '\0') + "~CONTREGION~" + "x"},
      {"one marker only", image(5000) + "~CONTREGION~" + image(100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(path, c.bytes);
    EXPECT_EQ(lookup(path), "none");
    EXPECT_EQ(lookup(path, ContainerCheck::Length), "none");
  }
}

TEST(ContainerTest, EveryChangedByteOutsideTheTrailerAndAnyAppendedByteIsDetected) {
  TempDir dir;
  std::string path = dir.str("book");
  uint64_t p = make_container(path, 4100, 300);
  const std::string good = read_file(path);
  // Patched in place: rewriting the whole file each time would make the file system flush it.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  for (size_t i = 0; i < good.size(); ++i) {
    if (i >= p && i < p + 32) continue;
    file.seekp(static_cast<std::streamoff>(i));
    file.put(static_cast<char>(good[i] ^ 0x01)).flush();
    ASSERT_EQ(lookup(path), "damaged") << "byte " << i;
    file.seekp(static_cast<std::streamoff>(i));
    file.put(good[i]).flush();
  }
  file.close();
  ASSERT_EQ(lookup(path), sound_at(p));
  // Locating without the check finds the trailer of a changed byte, never that of a cut or
  // lengthened file.
  EXPECT_EQ(lookup(path, ContainerCheck::Length), sound_at(p));
  write_bytes(path, good + "x");
  EXPECT_EQ(lookup(path), "damaged");
  EXPECT_EQ(lookup(path, ContainerCheck::Length), "damaged");
  write_bytes(path, good.substr(0, good.size() - 1));
  EXPECT_EQ(lookup(path), "damaged");
  EXPECT_EQ(lookup(path, ContainerCheck::Length), "damaged");
  // Damage to the stored check value itself.
  std::string bad = good;
  bad[p + 16] ^= 0x40;
  write_bytes(path, bad);
  EXPECT_EQ(lookup(path), "damaged");
}

// The register of two pieces joined equals the register of the whole fed at once, whatever the
// lengths of the pieces.
TEST(ContainerTest, JoinedCrcRegistersEqualOnePass) {
  std::string data(size_t{3} << 20, '\0');
  uint32_t x = 1;
  for (char& c : data) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  for (size_t split : {size_t{0}, size_t{1}, size_t{3}, size_t{64}, size_t{1000}, size_t{1} << 20, data.size()}) {
    for (size_t end : {split, split + 1, split + 17, data.size()}) {
      if (end > data.size()) continue;
      uint32_t whole = format::kCrcStartValue;
      UpdateCrc(whole, as_bytes(data).subspan(0, end));
      uint32_t first = format::kCrcStartValue;
      UpdateCrc(first, as_bytes(data).subspan(0, split));
      uint32_t second = format::kCrcStartValue;
      UpdateCrc(second, as_bytes(data).subspan(split, end - split));
      EXPECT_EQ(JoinCrc(first, second, end - split), whole) << split << " " << end;
    }
  }
}

TEST(ContainerTest, LargeContainerIsCheckedInTwoHalves) {
  // More than 64 MiB behind an unaligned trailer: the check sums two halves on two threads and
  // joins them. A changed byte early, about the middle or last is found.
  TempDir dir;
  std::string path = dir.str("book");
  const uint64_t archive = (uint64_t{70} << 20) + 123;
  uint64_t p = make_container(path, 5000, static_cast<size_t>(archive));
  EXPECT_EQ(lookup(path), sound_at(p));
  const uint64_t size = p + 32 + archive;
  const uint64_t middle = (p + 32 + size) / 2;
  // Signing joins halves too: its check value is the common CRC-32 of the covered bytes, taken in
  // one pass here.
  {
    const std::string bytes = read_file(path);
    uint32_t one_pass = libdeflate_crc32(0, bytes.data(), p);
    one_pass = libdeflate_crc32(one_pass, bytes.data() + p + 32, bytes.size() - p - 32);
    EXPECT_EQ(load_le<uint32_t>(as_bytes(bytes).data() + p + 16), one_pass);
  }
  for (uint64_t at : {p + 32 + (uint64_t{1} << 20), middle - 1, middle, middle + 1, size - 1}) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(static_cast<std::streamoff>(at));
    char c = static_cast<char>(file.get());
    file.seekp(static_cast<std::streamoff>(at));
    file.put(static_cast<char>(c ^ 0x20)).flush();
    EXPECT_EQ(lookup(path), "damaged") << at;
    file.seekp(static_cast<std::streamoff>(at));
    file.put(c).flush();
  }
}

TEST(ContainerTest, PlaceholderTrailerFailsUntilSigned) {
  TempDir dir;
  std::string path = dir.str("book");
  write_bytes(path, image(5000));
  auto p = AppendPlaceholderTrailer(path);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, 5000u);
  std::string bytes = read_file(path);
  ASSERT_EQ(bytes.size(), 5032u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(static_cast<uint8_t>(bytes[5000 + 4 * i]), i);
  write_bytes(path, bytes + "archive");
  EXPECT_EQ(lookup(path), "none");
  ASSERT_TRUE(SignContainer(path, *p).has_value());
  EXPECT_EQ(lookup(path), sound_at(5000));
  // The trailer holds the covered length and the complement of the CRC register.
  std::string signed_bytes = read_file(path);
  EXPECT_EQ(signed_bytes.substr(5000, 12), "~CONTREGION~");
  EXPECT_EQ(signed_bytes.substr(5020, 12), "~CONTREGION~");
  EXPECT_EQ(quillet::load_le<uint32_t>(reinterpret_cast<const std::byte*>(signed_bytes.data()) + 5012), 5007u);
}

TEST(ContainerTest, ProgramTooShortForAFindableContainerIsRefused) {
  const struct {
    size_t size;
    bool accepted;
  } cases[] = {{0, false}, {100, false}, {4063, false}, {4064, true}, {5000, true}};
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.str("stub");
    write_bytes(path, image(c.size));
    auto at = AppendPlaceholderTrailer(path);
    EXPECT_EQ(at.has_value(), c.accepted) << c.size;
    if (!at) {
      EXPECT_NE(at.error().message.find("4064"), std::string::npos) << at.error().message;
      EXPECT_EQ(read_file(path).size(), c.size) << "nothing appended";
      continue;
    }
    write_bytes(path, read_file(path) + "archive");
    ASSERT_TRUE(SignContainer(path, *at));
    EXPECT_EQ(lookup(path), sound_at(c.size)) << "the book is found as a book";
  }
}

TEST(ContainerTest, MissingFileIsAnError) {
  TempDir dir;
  EXPECT_FALSE(FindContainer(dir.str("absent")).has_value());
  EXPECT_FALSE(FindContainer(dir.str("absent"), ContainerCheck::Length).has_value());
  EXPECT_FALSE(SignContainer(dir.str("absent"), 0).has_value());
}

}  // namespace
}  // namespace quillet::archive
