// Screen rectangles shared by the window placement and popup arithmetic.
#pragma once

namespace quillet::viewer {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool operator==(const Rect&) const = default;
};

// True when the two rectangles share at least one pixel.
inline bool Overlaps(const Rect& a, const Rect& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.left < b.right() && b.left < a.right() &&
         a.top < b.bottom() && b.top < a.bottom();
}

}  // namespace quillet::viewer
