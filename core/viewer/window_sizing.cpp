// The main window's minimum width and the splitter's limits.
#include "core/viewer/window_sizing.h"

#include <algorithm>
#include <cstdint>

#include "core/viewer/geometry.h"

namespace quillet::viewer {

// Widths come from the book's configuration, so the sums are taken in 64 bits (see ClampToInt).
int MinOuterWidth(const MinWidthInput& in) {
  int64_t left = 0;
  if (in.left_panel_open) left = int64_t{in.left_panel_width} + (in.splitter_visible ? in.splitter_width : 0);
  // Never negative, so a caller may subtract its frame width from it.
  return ClampToInt(std::max<int64_t>(0, in.frame_width + left + in.min_right_panel_width));
}

int DragLeftPanel(int current, int proposed, int client_width, int splitter_width, const SplitterLimits& limits) {
  const int64_t widest = int64_t{client_width} - splitter_width - limits.min_right;
  if (widest < limits.min_left) return current;
  return ClampToInt(std::clamp<int64_t>(proposed, limits.min_left, widest));
}

}  // namespace quillet::viewer
