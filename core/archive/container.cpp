#include "core/archive/container.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

#include "core/archive/crc.h"
#include "core/archive/format.h"
#include "core/base/file.h"

namespace quillet::archive {
namespace {

using base::File;
using base::FileMode;

// Reads of 128 KiB into one reused buffer: large enough that the system calls cost little next to
// the copying, small enough that the buffer touches few fresh pages (a first touch costs more than
// the copy of the page) and stays in the core's cache for the CRC. Finding a book's trailer reads
// the whole stub this way.
constexpr size_t kChunk = size_t{1} << 17;
// Bytes kept from one piece for the next: a trailer that starts in them is still seen whole.
constexpr size_t kOverlap = format::kTrailerSize - 1;
// Ranges at least this long are checked as two halves on two threads.
constexpr uint64_t kSplitRange = uint64_t{64} << 20;

bool is_marker(const std::byte* p) {
  return std::memcmp(p, format::kTrailerMarker.data(), format::kTrailerMarkerSize) == 0;
}

// Feeds bytes [from, to) of the file into the register, read in pieces into `buf`.
Status crc_pieces(const File& file, uint64_t from, uint64_t to, Bytes& buf, uint32_t& reg) {
  while (from < to) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), to - from));
    auto got = file.ReadSomeAt(from, std::span(buf.data(), want));
    if (!got) return got.error();
    if (*got == 0) return make_error(ErrorCode::Io, "file shrank while being read", file.path());
    UpdateCrc(reg, ByteView(buf.data(), *got));
    from += *got;
  }
  return {};
}

// Feeds bytes [from, to) of the file into the register. Copying a piece of the page cache and
// summing it take about as long as each other, and a core does one at a time, so a long range is
// read as two halves on two threads whose registers are then joined: the check of a large book
// runs at about the speed the file can be read. (Mapping the file instead saves the copy, but on
// machines whose page tables are slow to fill, such as virtual ones, it costs several times more.)
Status crc_range(const File& file, uint64_t from, uint64_t to, Bytes& buf, uint32_t& reg) {
  if (to - from < kSplitRange || std::thread::hardware_concurrency() < 2) return crc_pieces(file, from, to, buf, reg);
  const uint64_t middle = from + (to - from) / 2;
  uint32_t second = format::kCrcStartValue;
  Status second_read;
  Status first_read;
  {
    Bytes second_buf(buf.size());
    std::jthread second_half([&] { second_read = crc_pieces(file, middle, to, second_buf, second); });
    first_read = crc_pieces(file, from, middle, buf, reg);
  }
  QUILLET_TRY(first_read);
  QUILLET_TRY(second_read);
  reg = JoinCrc(reg, second, to - middle);
  return {};
}

// Whether the bytes at p, found at file offset `at`, are a trailer: both markers in place and at
// least one byte of the file behind it.
bool is_trailer(const std::byte* p, uint64_t at, uint64_t file_size) {
  return is_marker(p) && is_marker(p + format::kTrailerSecondMarkerAt) && at + format::kTrailerSize < file_size;
}

// Index of the first trailer in buf[from, avail) whose 32 bytes lie inside the buffer; npos when
// there is none. base is the file offset of buf[0].
size_t find_trailer(const Bytes& buf, size_t from, size_t avail, uint64_t base, uint64_t file_size) {
  constexpr size_t kNone = std::numeric_limits<size_t>::max();
  if (avail < format::kTrailerSize || from > avail - format::kTrailerSize) return kNone;
  const std::byte* data = buf.data();
  size_t last = avail - format::kTrailerSize;  // last start whose trailer fits in the buffer
  size_t i = from;
  // The marker's first byte is found by memchr, many bytes at a step; in program code it is rare,
  // which makes this several times faster than searching for the whole marker.
  while (i <= last) {
    const void* hit = std::memchr(data + i, format::kTrailerMarker[0], last + 1 - i);
    if (!hit) return kNone;
    i = static_cast<size_t>(static_cast<const std::byte*>(hit) - data);
    if (is_trailer(data + i, base + i, file_size)) return i;
    ++i;
  }
  return kNone;
}

Container damaged(uint64_t trailer_offset, std::string why) {
  return Container{ContainerState::Damaged, trailer_offset, std::move(why)};
}

}  // namespace

Result<Container> FindContainer(const std::string& path, ContainerCheck check) {
  const bool whole = check == ContainerCheck::Whole;
  auto opened = File::Open(path, FileMode::Read);
  if (!opened) return opened.error();
  File& file = *opened;
  auto size = file.Size();
  if (!size) return size.error();
  const uint64_t file_size = *size;
  posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);

  // Reads into one reused buffer; the last bytes of a read are kept for the next, so a trailer
  // across two reads is seen whole. With the whole check every byte but the trailer's goes into the
  // register on the way.
  const size_t chunk = static_cast<size_t>(std::min<uint64_t>(kChunk, file_size + 1));
  Bytes buf(chunk + kOverlap);
  uint32_t reg = format::kCrcStartValue;
  uint64_t base = 0;  // file offset of buf[0]
  size_t carry = 0;   // bytes at the front of buf not yet in the register
  uint64_t next = 0;  // next file offset to read
  for (;;) {
    auto got = file.ReadSomeAt(next, std::span(buf.data() + carry, chunk));
    if (!got) return got.error();
    next += *got;
    size_t avail = carry + *got;
    bool at_end = *got == 0 || next >= file_size;

    size_t from = base >= format::kTrailerSearchStart ? 0 : static_cast<size_t>(format::kTrailerSearchStart - base);
    size_t at = find_trailer(buf, from, avail, base, file_size);
    if (at != std::numeric_limits<size_t>::max()) {
      const uint64_t trailer_offset = base + at;
      const std::byte* trailer = buf.data() + at;
      const uint64_t counted = file_size - format::kTrailerSize;
      const uint32_t covered = load_le<uint32_t>(trailer + format::kTrailerCoveredLengthAt);
      if (counted != covered) {
        return damaged(trailer_offset, "the trailer covers " + std::to_string(covered) + " bytes, but the file holds " +
                                           std::to_string(counted) + " besides it");
      }
      if (whole) {
        const uint32_t check_value = load_le<uint32_t>(trailer + format::kTrailerCheckValueAt);
        UpdateCrc(reg, ByteView(buf.data(), at));
        UpdateCrc(reg, ByteView(buf.data() + at + format::kTrailerSize, avail - at - format::kTrailerSize));
        QUILLET_TRY(crc_range(file, next, file_size, buf, reg));
        if (~reg != check_value) return damaged(trailer_offset, "the trailer's check value does not match the file");
      }
      return Container{ContainerState::Sound, trailer_offset, {}};
    }
    if (at_end) return Container{};
    // Everything but the last 31 bytes is certain not to start a trailer.
    size_t keep = std::min(avail, kOverlap);
    size_t done = avail - keep;
    if (whole) UpdateCrc(reg, ByteView(buf.data(), done));
    std::memmove(buf.data(), buf.data() + done, keep);
    carry = keep;
    base += done;
  }
}

Result<uint64_t> AppendPlaceholderTrailer(const std::string& path) {
  auto file = File::Open(path, FileMode::Create);
  if (!file) return file.error();
  auto size = file->Size();
  if (!size) return size.error();
  // Readers look for the trailer only behind the first bytes, which belong to every program.
  if (*size < format::kTrailerSearchStart) {
    return make_error(ErrorCode::Invalid,
                      "the program is " + std::to_string(*size) + " bytes long; a container behind fewer than " +
                          std::to_string(format::kTrailerSearchStart) + " bytes would never be found",
                      path);
  }
  Bytes words;
  for (uint32_t i = 0; i < format::kPlaceholderWords; ++i) append_le<uint32_t>(words, i);
  QUILLET_TRY(file->WriteAt(*size, words));
  return *size;
}

Status SignContainer(const std::string& path, uint64_t trailer_offset) {
  auto opened = File::Open(path, FileMode::ReadWrite);
  if (!opened) return opened.error();
  File& file = *opened;
  auto size = file.Size();
  if (!size) return size.error();
  if (trailer_offset + format::kTrailerSize > *size)
    return make_error(ErrorCode::Invalid, "the trailer offset lies past the end of the file", path);
  uint64_t covered = *size - format::kTrailerSize;
  if (covered > std::numeric_limits<uint32_t>::max())
    return make_error(ErrorCode::TooLarge, "the container is too large to sign (more than 4 GiB)", path);

  Bytes buf(static_cast<size_t>(std::min<uint64_t>(kChunk, *size + 1)));
  uint32_t reg = format::kCrcStartValue;
  QUILLET_TRY(crc_range(file, 0, trailer_offset, buf, reg));
  QUILLET_TRY(crc_range(file, trailer_offset + format::kTrailerSize, *size, buf, reg));

  Bytes trailer;
  append_bytes(trailer, as_bytes(format::kTrailerMarker));
  append_le<uint32_t>(trailer, static_cast<uint32_t>(covered));
  append_le<uint32_t>(trailer, ~reg);
  append_bytes(trailer, as_bytes(format::kTrailerMarker));
  QUILLET_TRY(file.WriteAt(trailer_offset, trailer));
  return {};
}

}  // namespace quillet::archive
