// Finds the viewer stub's icon image by its bitmap header and writes a book's icon over it.
#include "core/compiler/stub_icon.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace quillet::compiler {
namespace {

constexpr std::array<char, 7> kMarker = {0x40, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08};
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

Result<std::optional<uint64_t>> FindStubIconMarker(const std::string& exe_path) {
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
    // Start positions 0 .. filled-8: every one has its 7 bytes in the buffer; the rest move to
    // the front for the next pass.
    for (size_t i = 0; i + kCarry < filled; ++i) {
      if (std::memcmp(buf.data() + i, kMarker.data(), kMarker.size()) == 0) {
        return std::optional<uint64_t>{base + i};
      }
    }
  }
  if (in.bad()) return io_error("cannot read the program file", exe_path);
  return std::optional<uint64_t>{};
}

Result<IconOutcome> ReplaceStubIcon(const std::string& icon_path, const std::string& exe_path) {
  std::ifstream icon(icon_path, std::ios::binary | std::ios::ate);
  if (!icon) return io_error("cannot open the icon file", icon_path);
  if (static_cast<uint64_t>(icon.tellg()) != kIconFileSize) return IconOutcome::WrongIconSize;

  auto found = FindStubIconMarker(exe_path);
  if (!found) return found.error();
  if (!*found) return IconOutcome::NoStubImage;
  // An image that would run past the end of the file is not the stub's: writing it would make
  // the program longer, and the trailer offset depends on that length.
  std::error_code ec;
  const uint64_t exe_size = std::filesystem::file_size(exe_path, ec);
  if (ec) return make_error(ErrorCode::Io, "cannot read the program file's size", exe_path);
  if (**found - kIconMarkerOffset + kIconImageSize > exe_size) return IconOutcome::NoStubImage;

  std::array<char, kIconImageSize> image{};
  icon.seekg(static_cast<std::streamoff>(kIconImageOffset));
  if (read_some(icon, image.data(), image.size()) != image.size()) {
    return io_error("cannot read the icon file", icon_path);
  }
  std::fstream exe(exe_path, std::ios::binary | std::ios::in | std::ios::out);
  if (!exe) return io_error("cannot open the program file for writing", exe_path);
  exe.seekp(static_cast<std::streamoff>(**found - kIconMarkerOffset));
  exe.write(image.data(), static_cast<std::streamsize>(image.size()));
  exe.flush();
  if (!exe) return io_error("cannot write the icon into the program file", exe_path);
  return IconOutcome::Replaced;
}

}  // namespace quillet::compiler
