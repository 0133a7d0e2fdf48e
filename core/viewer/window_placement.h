// Window placement: where the main window opens, from its stored "MainFormSettings" value
// (placement_value.h, layout kFrame16).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/viewer/geometry.h"
#include "core/viewer/placement_value.h"

namespace quillet::viewer {

// The window's outer size before any setting applies.
inline constexpr int kBuiltInOuterWidth = 769;
inline constexpr int kBuiltInOuterHeight = 466;
struct PlacementInput {
  bool restore_size = false;
  bool restore_position = false;
  std::optional<StoredPlacement> stored;
  int init_width = 760;
  int init_height = 460;
  Rect primary_monitor;          // geometry of the primary monitor
  std::vector<Rect> work_areas;  // work area of every monitor
};

// Outer size and, when decided here, position of the main window. No position leaves it to the
// windowing system.
struct Placement {
  int width = kBuiltInOuterWidth;
  int height = kBuiltInOuterHeight;
  std::optional<int> left;
  std::optional<int> top;
  bool operator==(const Placement&) const = default;
};

// Without either restore option the window keeps its built-in size where the windowing system
// puts it. Otherwise the size is the stored one (restore_size) or the initial one, and the
// position the stored one (restore_position) or centred on the primary monitor. A stored position
// that lies wholly outside every work area (its monitor is gone) is centred as well, and a stored
// width or height below 1 counts as no stored size. The window never opens larger than its work
// area: the primary monitor's, or for a restored position the one its frame overlaps most.
Placement DecidePlacement(const PlacementInput& input);

// left = monitor left + monitor width / 2 - width / 2, the same for top (halves truncated).
Placement Centred(int width, int height, const Rect& monitor);

}  // namespace quillet::viewer
