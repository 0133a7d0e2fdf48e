// The main window's minimum width and the splitter's limits.
#include "core/viewer/window_sizing.h"

#include <algorithm>

namespace quillet::viewer {

int MinOuterWidth(const MinWidthInput& in) {
  int left = 0;
  if (in.left_panel_open) left = in.left_panel_width + (in.splitter_visible ? in.splitter_width : 0);
  return in.frame_width + left + in.min_right_panel_width;
}

int DragLeftPanel(int current, int proposed, int client_width, int splitter_width, const SplitterLimits& limits) {
  int widest = client_width - splitter_width - limits.min_right;
  if (widest < limits.min_left) return current;
  return std::clamp(proposed, limits.min_left, widest);
}

}  // namespace quillet::viewer
