// The icon image the viewer stub carries in its data, and its decoding into a window icon.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdint>

namespace quillet::ebook {

inline constexpr size_t kStubIconImageSize = 2216;

// The image bytes as they are in the running program (the compiler may have replaced them in the
// book's copy). Touches them through a volatile read, so the linker keeps the array.
const uint8_t* StubIconImage();

// A 32 x 32 RGBA picture of a 32 x 32, 8-bit icon image (header, palette, bottom-up pixels,
// bottom-up mask); nullptr when the header is not that layout. Transfer full.
GdkPixbuf* DecodeIconImage(const uint8_t* image, size_t size);

}  // namespace quillet::ebook
