// Decoding of the 32 x 32, 8-bit icon image that programs carry into a window icon.
#include "gtk/shell/icon_image.h"

#include "core/base/endian.h"

namespace quillet::shell {
namespace {

constexpr int kSide = 32;
constexpr size_t kHeaderSize = 40;
constexpr size_t kPaletteSize = 256 * 4;
constexpr size_t kPixelsAt = kHeaderSize + kPaletteSize;
constexpr size_t kMaskAt = kPixelsAt + kSide * kSide;
constexpr size_t kMaskRowBytes = kSide / 8;

uint32_t u32(const uint8_t* p) { return load_le<uint32_t>(reinterpret_cast<const std::byte*>(p)); }
uint16_t u16(const uint8_t* p) { return load_le<uint16_t>(reinterpret_cast<const std::byte*>(p)); }

}  // namespace

GdkPixbuf* DecodeIconImage(const uint8_t* image, size_t size) {
  if (!image || size < kMaskAt + kSide * kMaskRowBytes) return nullptr;
  if (u32(image) != kHeaderSize || u32(image + 4) != kSide || u32(image + 8) != 2 * kSide || u16(image + 12) != 1 ||
      u16(image + 14) != 8)
    return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kSide, kSide);
  if (!pixbuf) return nullptr;
  guchar* out = gdk_pixbuf_get_pixels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < kSide; ++y) {
    int source_row = kSide - 1 - y;  // rows are stored bottom-up
    for (int x = 0; x < kSide; ++x) {
      const uint8_t* colour = image + kHeaderSize + 4 * image[kPixelsAt + source_row * kSide + x];
      uint8_t mask = image[kMaskAt + source_row * kMaskRowBytes + x / 8];
      bool transparent = (mask >> (7 - x % 8)) & 1;
      guchar* px = out + y * stride + x * 4;
      px[0] = colour[2];
      px[1] = colour[1];
      px[2] = colour[0];
      px[3] = transparent ? 0 : 255;
    }
  }
  return pixbuf;
}

}  // namespace quillet::shell
