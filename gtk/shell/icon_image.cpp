// The book's icon as the viewer stub carries it, turned into the window icons the desktop picks from.
#include "gtk/shell/icon_image.h"

#include <algorithm>
#include <cstring>

#include "core/base/endian.h"
#include "core/compiler/stub_icon.h"

namespace quillet::shell {
namespace {

// Reads the width, height and RGBA rows of an icon slot into a GdkPixbuf, then offers that picture
// to a GTK window at several sizes. SetWindowIcon takes the picture's longer side, gets the sizes
// from WindowIconSizes and scales that side to each of them, so a picture that is not square keeps
// its shape.
uint32_t u32(const uint8_t* p) { return load_le<uint32_t>(reinterpret_cast<const std::byte*>(p)); }

// Sizes desktops ask window icons for (panels, window lists, task switchers, docks, at 1x and 2x).
constexpr int kDesktopSizes[] = {256, 192, 128, 96, 64, 48, 32, 24, 16};

}  // namespace

GdkPixbuf* DecodeStubIcon(const uint8_t* slot, size_t size) {
  using compiler::kStubIconSide;
  if (!slot || size < compiler::kStubIconSlotSize) return nullptr;
  const uint32_t width = u32(slot + compiler::kStubIconWidthAt);
  const uint32_t height = u32(slot + compiler::kStubIconHeightAt);
  if (width == 0 || height == 0 || width > kStubIconSide || height > kStubIconSide) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width), static_cast<int>(height));
  if (!pixbuf) return nullptr;
  guchar* out = gdk_pixbuf_get_pixels(pixbuf);
  const size_t stride = static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  const uint8_t* rows = slot + compiler::kStubIconPixelsAt;
  // The slot's rows are packed, while a pixbuf may pad its own, hence one copy per row. At width
  // 48, row 2 starts at byte 2 * 48 * 4 = 384 of the slot's pixels.
  for (uint32_t y = 0; y < height; ++y) std::memcpy(out + y * stride, rows + size_t{y} * width * 4, size_t{width} * 4);
  return pixbuf;
}

std::vector<int> WindowIconSizes(int picture_side) {
  std::vector<int> sizes;
  if (picture_side <= 0) return sizes;
  sizes.push_back(picture_side);
  for (int side : kDesktopSizes) {
    // Strictly smaller, so the picture's own size is not listed twice: 48 gives 48, 32, 24, 16.
    if (side < picture_side) sizes.push_back(side);
  }
  return sizes;
}

void SetWindowIcon(GtkWindow* window, GdkPixbuf* picture) {
  if (!window || !picture) return;
  const int width = gdk_pixbuf_get_width(picture);
  const int height = gdk_pixbuf_get_height(picture);
  const int side = std::max(width, height);
  GList* icons = nullptr;
  for (int size : WindowIconSizes(side)) {
    // The extra reference lets the list be released uniformly below. The shorter side can round
    // down to 0, as 2 * 16 / 64 does for a 64 by 2 picture, so it is held at 1.
    GdkPixbuf* icon = size == side ? GDK_PIXBUF(g_object_ref(picture))
                                   : gdk_pixbuf_scale_simple(picture, std::max(1, width * size / side),
                                                             std::max(1, height * size / side), GDK_INTERP_HYPER);
    if (icon) icons = g_list_append(icons, icon);
  }
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace quillet::shell
