// Decoding of the 32 x 32, 8-bit icon image that programs carry into a window icon.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdint>

namespace quillet::shell {

// The image as an icon file holds it from offset 22: 40-byte header (width 32, height 64, one
// plane, 8 bits), 256-colour palette, bottom-up pixel rows, bottom-up 1-bit mask rows.
inline constexpr size_t kIconImageSize = 2216;

// A 32 x 32 RGBA picture (mask bits set = transparent); nullptr when the header is not that
// layout or the image is short. Transfer full.
GdkPixbuf* DecodeIconImage(const uint8_t* image, size_t size);

}  // namespace quillet::shell
