// Finds the viewer stub's icon slot by its marker and writes a book's picture over it.
#include "core/compiler/stub_icon.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/base/endian.h"

namespace quillet::compiler {
namespace {

// "QuilletBookIcon" and a layout version; the build writes the same bytes at the start of the
// stub's default slot.
constexpr std::array<char, kStubIconMarkerSize> kMarker = {'Q', 'u', 'i', 'l', 'l', 'e', 't', 'B',
                                                           'o', 'o', 'k', 'I', 'c', 'o', 'n', 0x01};
constexpr size_t kPieceSize = 4096;
constexpr size_t kCarry = kMarker.size();  // bytes kept from one piece to the next

Error io_error(const std::string& what, const std::string& path) {
  return make_error(ErrorCode::Io, what + ": " + std::strerror(errno), path);
}

size_t read_some(std::ifstream& in, char* dst, size_t count) {
  in.read(dst, static_cast<std::streamsize>(count));
  return static_cast<size_t>(in.gcount());
}

}  // namespace

std::vector<uint8_t> StubIconSlot(const IconPicture& picture) {
  const uint64_t pixels = uint64_t{picture.width} * picture.height;
  if (picture.width == 0 || picture.height == 0 || picture.width > kStubIconSide || picture.height > kStubIconSide ||
      picture.rgba.size() != pixels * 4)
    return {};
  std::vector<uint8_t> slot(kStubIconSlotSize, 0);
  std::memcpy(slot.data(), kMarker.data(), kMarker.size());
  store_le<uint32_t>(reinterpret_cast<std::byte*>(slot.data() + kStubIconWidthAt), picture.width);
  store_le<uint32_t>(reinterpret_cast<std::byte*>(slot.data() + kStubIconHeightAt), picture.height);
  std::memcpy(slot.data() + kStubIconPixelsAt, picture.rgba.data(), picture.rgba.size());
  return slot;
}

Result<std::optional<uint64_t>> FindStubIconSlot(const std::string& exe_path) {
  std::ifstream in(exe_path, std::ios::binary);
  if (!in) return io_error("cannot open the program file", exe_path);
  std::array<char, kPieceSize> buf{};
  size_t filled = read_some(in, buf.data(), buf.size());
  uint64_t filled_end = filled;  // file offset just behind the filled part
  if (filled < kCarry) return std::optional<uint64_t>{};
  for (;;) {
    std::memmove(buf.data(), buf.data() + filled - kCarry, kCarry);
    const size_t got = read_some(in, buf.data() + kCarry, buf.size() - kCarry);
    if (got == 0) break;
    filled = kCarry + got;
    const uint64_t base = filled_end - kCarry;  // file offset of buf[0]
    filled_end += got;
    // Start positions 0 .. filled-kCarry-1: every one has its marker bytes in the buffer; the rest
    // move to the front for the next pass.
    for (size_t i = 0; i + kCarry < filled; ++i) {
      if (std::memcmp(buf.data() + i, kMarker.data(), kMarker.size()) == 0) {
        return std::optional<uint64_t>{base + i};
      }
    }
  }
  if (in.bad()) return io_error("cannot read the program file", exe_path);
  return std::optional<uint64_t>{};
}

Result<IconOutcome> WriteStubIcon(const IconPicture& picture, const std::string& exe_path) {
  const std::vector<uint8_t> slot = StubIconSlot(picture);
  if (slot.empty()) return make_error(ErrorCode::Invalid, "the icon picture does not fit the viewer's icon slot");
  auto found = FindStubIconSlot(exe_path);
  if (!found) return found.error();
  if (!*found) return IconOutcome::NoStubImage;
  // A slot that would run past the end of the file is not the stub's: writing it would make the
  // program longer, and the trailer offset depends on that length.
  std::error_code ec;
  const uint64_t exe_size = std::filesystem::file_size(exe_path, ec);
  if (ec) return make_error(ErrorCode::Io, "cannot read the program file's size", exe_path);
  if (**found + kStubIconSlotSize > exe_size) return IconOutcome::NoStubImage;

  std::fstream exe(exe_path, std::ios::binary | std::ios::in | std::ios::out);
  if (!exe) return io_error("cannot open the program file for writing", exe_path);
  exe.seekp(static_cast<std::streamoff>(**found));
  exe.write(reinterpret_cast<const char*>(slot.data()), static_cast<std::streamsize>(slot.size()));
  exe.flush();
  if (!exe) return io_error("cannot write the icon into the program file", exe_path);
  return IconOutcome::Replaced;
}

}  // namespace quillet::compiler
