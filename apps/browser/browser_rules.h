// The test browser's rules apart from any window: where the window goes, and what the address
// field's text loads. Its stored size is placement_value.h's kSize32 layout.
#pragma once

#include <optional>
#include <string>

namespace quillet::browser {

struct Size {
  int width = 0;
  int height = 0;
};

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
