// Screen rectangles shared by the window placement and popup arithmetic.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quillet::viewer {

// Sums and differences of screen numbers are taken in 64 bits, where numbers from a page, a book
// or a stored value cannot overflow, and brought back into int range only at the end.
inline int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int64_t right() const { return int64_t{left} + width; }
  int64_t bottom() const { return int64_t{top} + height; }
  bool operator==(const Rect&) const = default;
};

// True when the two rectangles share at least one pixel.
inline bool Overlaps(const Rect& a, const Rect& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.left < b.right() && b.left < a.right() &&
         a.top < b.bottom() && b.top < a.bottom();
}

}  // namespace quillet::viewer
