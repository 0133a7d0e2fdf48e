// The test browser's rules apart from any window: its stored size, where the window goes, and what
// the address field's text loads.
#pragma once

#include <optional>
#include <string>

#include "core/base/endian.h"

namespace quillet::browser {

struct Size {
  int width = 0;
  int height = 0;
};

// The stored size: 8 bytes, Width then Height, signed 32-bit little-endian. nullopt for any
// other length.
Bytes EncodeSize(Size size);
std::optional<Size> DecodeSize(ByteView bytes);

// Left and top that centre a window of `size` on a work area at (area_x, area_y) of area_width x
// area_height; halves truncate toward zero.
struct Point {
  int x = 0;
  int y = 0;
};
Point CentreOn(Size size, int area_x, int area_y, int area_width, int area_height);

// The address the pane loads for a text typed, picked or given on the command line: an address
// with a scheme stays as it is, an existing file (relative ones against the current folder)
// becomes its file:// address, anything else is taken as a web address ("http://" prefixed).
// "" for blank text.
std::string AddressToLoad(const std::string& text);

}  // namespace quillet::browser
