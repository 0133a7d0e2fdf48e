// The main window's minimum width and the splitter's limits.
#pragma once

namespace quillet::viewer {

struct MinWidthInput {
  int frame_width = 0;  // outer width minus client width
  bool left_panel_open = false;
  int left_panel_width = 0;
  bool splitter_visible = false;
  int splitter_width = 0;
  int min_right_panel_width = 450;
};

// (outer - client) + L + the right part's minimum, L being the open left panel's width plus the
// visible splitter's width, or 0 while the panel is closed; within 0 and INT_MAX for any inputs.
int MinOuterWidth(const MinWidthInput& input);

struct SplitterLimits {
  int min_left = 150;   // the left panel never gets narrower
  int min_right = 450;  // nor the part right of the splitter
};

// The left panel's width after a drag asks for `proposed`, in a client area `client_width` wide.
// Positions past a limit stop at it; when the area cannot keep both limits the panel keeps its
// `current` width. Any int arguments are safe (64-bit sums).
int DragLeftPanel(int current, int proposed, int client_width, int splitter_width, const SplitterLimits& limits);

}  // namespace quillet::viewer
