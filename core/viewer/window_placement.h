// Window placement: the stored "MainFormSettings" value and where the main window opens.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/endian.h"
#include "core/base/result.h"
#include "core/viewer/geometry.h"

namespace quillet::viewer {

// The window's outer size before any setting applies.
inline constexpr int kBuiltInOuterWidth = 769;
inline constexpr int kBuiltInOuterHeight = 466;
inline constexpr size_t kPlacementValueSize = 8;

// Width, height, left and top of the main window's outer frame, as stored.
struct StoredPlacement {
  int16_t width = 0;
  int16_t height = 0;
  int16_t left = 0;
  int16_t top = 0;
  bool operator==(const StoredPlacement&) const = default;
};

// Four signed 16-bit little-endian numbers: width, height, left, top. Values outside the 16-bit
// range are clamped to it.
Bytes EncodePlacement(int width, int height, int left, int top);
// nullopt for a value shorter than 8 bytes, whose numbers the data does not define; an error
// for a longer one.
Result<std::optional<StoredPlacement>> DecodePlacement(ByteView value);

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
