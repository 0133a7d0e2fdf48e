// ReplaceStubIcon: writes a book's icon over the 32 x 32, 256-colour icon image the viewer stub carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/result.h"

namespace quillet::compiler {

// An accepted icon file: directory, one entry and the image at kIconImageOffset.
inline constexpr uint64_t kIconFileSize = 2238;
inline constexpr uint64_t kIconImageOffset = 22;
inline constexpr uint64_t kIconImageSize = kIconFileSize - kIconImageOffset;  // 2216
// The bitmap header's height 64, plane count 1 and first byte of the bit count 8 lie this far
// into the image; the search finds them and the image starts this many bytes earlier.
inline constexpr uint64_t kIconMarkerOffset = 8;

enum class IconOutcome {
  NotAsked,       // the project names no icon; the stub keeps its own
  Replaced,       // the image was overwritten
  WrongIconSize,  // the icon file is not kIconFileSize bytes long; nothing written
  NoStubImage,    // the executable carries no image the search finds; nothing written
};

// Offset of the first 40 00 00 00 01 00 08 sequence the search finds. The file is read in
// 4096-byte pieces; the first piece only primes the window, so a sequence that starts within the
// first 4089 bytes, or one that ends exactly at the end of the file, is never found.
Result<std::optional<uint64_t>> FindStubIconMarker(const std::string& exe_path);

// Copies the icon file's 2216-byte image over the executable's own image, in place: the
// executable keeps its length. Errors only for files that cannot be opened, read or written.
Result<IconOutcome> ReplaceStubIcon(const std::string& icon_path, const std::string& exe_path);

}  // namespace quillet::compiler
