// The book's icon in the viewer stub: the stub carries one fixed-size icon slot in its data, and a
// compile writes the book's picture over it in place, so the program keeps its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace quillet::compiler {

// The slot: a 16-byte marker, the picture's width and height (32-bit little-endian, each 1 to
// kStubIconSide), 8 reserved bytes, then kStubIconSide x kStubIconSide RGBA pixels (8 bits per
// channel, not premultiplied). The picture's width x height pixels come first, rows top down;
// the rest of the pixel area is zero. The marker is defined beside the compiler's search only, so
// that the viewer program, which reads its slot by name, never carries a second copy of it.
inline constexpr uint32_t kStubIconSide = 256;
inline constexpr size_t kStubIconMarkerSize = 16;
inline constexpr size_t kStubIconWidthAt = 16;
inline constexpr size_t kStubIconHeightAt = 20;
inline constexpr size_t kStubIconPixelsAt = 32;
inline constexpr size_t kStubIconSlotSize = kStubIconPixelsAt + size_t{kStubIconSide} * kStubIconSide * 4;

// A book's icon as the stub carries it: at most kStubIconSide pixels a side.
struct IconPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top down
};

// Turns the file an author names as the book's icon into the picture the stub carries. The
// compiler programs give the checks and the compile one; the core itself decodes no pictures.
class IconReader {
 public:
  virtual ~IconReader() = default;
  // The picture, or an error whose message says in an author's words why the file is no icon.
  virtual Result<IconPicture> ReadIcon(const std::string& path) const = 0;
};

enum class IconOutcome {
  NotAsked,     // the project names no icon; the stub keeps its own
  Replaced,     // the stub's slot holds the book's picture
  NoStubImage,  // the program carries no slot the search finds; nothing written
};

// The slot's bytes for a picture; empty when the picture is empty, larger than kStubIconSide a
// side or its pixel count does not match its size.
std::vector<uint8_t> StubIconSlot(const IconPicture& picture);

// Offset of the first slot marker in the file. The file is read in 4096-byte pieces; the first
// piece only primes the window, so a marker that starts within the first 4080 bytes, or one that
// ends exactly at the end of the file, is never found.
Result<std::optional<uint64_t>> FindStubIconSlot(const std::string& exe_path);

// Writes the picture's slot over the executable's own, in place. Errors for files that cannot be
// opened, read or written and for a picture StubIconSlot refuses.
Result<IconOutcome> WriteStubIcon(const IconPicture& picture, const std::string& exe_path);

}  // namespace quillet::compiler
