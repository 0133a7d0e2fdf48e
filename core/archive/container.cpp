#include "core/archive/container.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/archive/crc.h"
#include "core/archive/format.h"
#include "core/base/file.h"

namespace quillet::archive {
namespace {

using base::File;
using base::FileMode;

// Large sequential reads keep the check close to the speed of copying the file.
constexpr size_t kChunk = size_t{1} << 20;
// Bytes kept from one piece for the next: a trailer that starts in them is still seen whole.
constexpr size_t kOverlap = format::kTrailerSize - 1;
// Size of the windows in which the bytes behind the trailer are mapped for the check.
constexpr uint64_t kMapWindow = uint64_t{64} << 20;

bool is_marker(const std::byte* p) {
  return std::memcmp(p, format::kTrailerMarker.data(), format::kTrailerMarkerSize) == 0;
}

// Feeds bytes [from, to) of the file into the register. Maps the file in windows where it can, so
// that the bytes are read straight from the page cache without a copy; reads otherwise.
Status crc_range(const File& file, uint64_t from, uint64_t to, Bytes& buf, uint32_t& reg) {
  static const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  while (to - from >= kMapWindow) {
    uint64_t aligned = from - from % page;
    size_t length = static_cast<size_t>(std::min<uint64_t>(kMapWindow, to - aligned));
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, file.fd(), static_cast<off_t>(aligned));
    if (map == MAP_FAILED) break;
    ::madvise(map, length, MADV_SEQUENTIAL);
    size_t skip = static_cast<size_t>(from - aligned);
    UpdateCrc(reg, ByteView(static_cast<const std::byte*>(map) + skip, length - skip));
    ::munmap(map, length);
    from = aligned + length;
  }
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

// Index of the first trailer in buf[from, avail) whose 32 bytes lie inside the buffer and that
// is followed by at least one byte of the file; npos when there is none.
size_t find_trailer(const Bytes& buf, size_t from, size_t avail, uint64_t base, uint64_t file_size) {
  constexpr size_t kNone = std::numeric_limits<size_t>::max();
  if (avail < format::kTrailerSize || from > avail - format::kTrailerSize) return kNone;
  const std::byte* data = buf.data();
  size_t last = avail - format::kTrailerSize;  // last start whose trailer fits in the buffer
  size_t i = from;
  while (i <= last) {
    const void* hit = memmem(data + i, last + format::kTrailerMarkerSize - i, format::kTrailerMarker.data(),
                             format::kTrailerMarkerSize);
    if (!hit) return kNone;
    i = static_cast<size_t>(static_cast<const std::byte*>(hit) - data);
    if (is_marker(data + i + format::kTrailerSecondMarkerAt) && base + i + format::kTrailerSize < file_size)
      return i;
    ++i;
  }
  return kNone;
}

}  // namespace

Result<int64_t> FindContainer(const std::string& path) {
  auto opened = File::Open(path, FileMode::Read);
  if (!opened) return opened.error();
  File& file = *opened;
  auto size = file.Size();
  if (!size) return size.error();
  const uint64_t file_size = *size;
  posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);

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
      uint64_t trailer_offset = base + at;
      const std::byte* trailer = buf.data() + at;
      uint32_t covered = load_le<uint32_t>(trailer + format::kTrailerCoveredLengthAt);
      uint32_t check = load_le<uint32_t>(trailer + format::kTrailerCheckValueAt);
      UpdateCrc(reg, ByteView(buf.data(), at));
      UpdateCrc(reg, ByteView(buf.data() + at + format::kTrailerSize, avail - at - format::kTrailerSize));
      QUILLET_TRY(crc_range(file, next, file_size, buf, reg));
      uint64_t counted = file_size - format::kTrailerSize;
      if (counted != covered || ~reg != check) return int64_t{kDamagedContainer};
      return static_cast<int64_t>(trailer_offset);
    }
    if (at_end) return int64_t{kNoContainer};
    // Everything but the last 31 bytes is certain not to start a trailer.
    size_t keep = std::min(avail, kOverlap);
    size_t done = avail - keep;
    UpdateCrc(reg, ByteView(buf.data(), done));
    std::memmove(buf.data(), buf.data() + done, keep);
    carry = keep;
    base += done;
  }
}

Result<int64_t> LocateContainer(const std::string& path) {
  auto opened = File::Open(path, FileMode::Read);
  if (!opened) return opened.error();
  File& file = *opened;
  auto size = file.Size();
  if (!size) return size.error();
  const uint64_t file_size = *size;
  posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
  // Large reads into one buffer (fresh memory is slow to touch, so it is reused), overlapping by
  // the trailer less one byte so a trailer across two reads is seen; the marker's first byte is
  // found by memchr, many bytes at a step.
  Bytes buf(kChunk);
  for (uint64_t base = 0; base < file_size; base += kChunk - kOverlap) {
    auto got = file.ReadSomeAt(base, std::span(buf.data(), buf.size()));
    if (!got) return got.error();
    const char* data = reinterpret_cast<const char*>(buf.data());
    size_t from = base >= format::kTrailerSearchStart ? 0 : static_cast<size_t>(format::kTrailerSearchStart - base);
    // A trailer must lie whole in this read and have a byte of the file behind it.
    size_t last = *got >= format::kTrailerSize ? *got - format::kTrailerSize : 0;
    for (size_t at = from; at <= last && *got >= format::kTrailerSize;) {
      const void* hit = std::memchr(data + at, format::kTrailerMarker[0], last + 1 - at);
      if (hit == nullptr) break;
      at = static_cast<size_t>(static_cast<const char*>(hit) - data);
      const std::byte* p = buf.data() + at;
      if (is_marker(p) && is_marker(p + format::kTrailerSecondMarkerAt) && base + at + format::kTrailerSize < file_size) {
        uint32_t covered = load_le<uint32_t>(p + format::kTrailerCoveredLengthAt);
        if (covered != file_size - format::kTrailerSize) return int64_t{kDamagedContainer};
        return static_cast<int64_t>(base + at);
      }
      ++at;
    }
    if (*got == 0 || base + *got >= file_size) break;
  }
  return int64_t{kNoContainer};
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
