// Pictures as book icons: reads PNG, SVG and ICO files of any size with gdk-pixbuf (and its SVG
// loader) into the picture the viewer stub carries. It needs no display and no GTK, so the
// command-line compiler uses it as well as the compiler window.
#pragma once

#include <string>

#include "core/base/endian.h"
#include "core/base/result.h"
#include "core/compiler/stub_icon.h"

namespace quillet::picture {

// Largest icon file read; a bigger one is refused before it is decoded.
inline constexpr uint64_t kMaxIconFileBytes = 16 * 1024 * 1024;
// Largest raster picture (pixels a side) taken as an icon.
inline constexpr int kMaxIconSourceSide = 8192;

// The picture a book shows for an icon file: an SVG drawn at kStubIconSide pixels on its longer
// side; a PNG as it is; an ICO's largest image (PNG-compressed images included). A picture over
// kStubIconSide pixels a side is scaled down with a high-quality filter, a narrow one is centred
// on a transparent square, and one without transparency gets an alpha channel. Errors name the
// reason in an author's words, as a phrase ("its content is not a PNG, SVG or ICO picture").
Result<compiler::IconPicture> ReadIconPicture(const std::string& path);

// The same, as the checks and the compile ask for it.
class PixbufIconReader : public compiler::IconReader {
 public:
  Result<compiler::IconPicture> ReadIcon(const std::string& path) const override { return ReadIconPicture(path); }
};

// The picture as a PNG file's bytes (for the compiler window's preview).
Result<Bytes> IconPicturePng(const compiler::IconPicture& picture);

}  // namespace quillet::picture
