// The 8-byte window placement values the window programs keep in the registry, in one codec.
#pragma once

#include <cstddef>
#include <optional>

#include "core/base/endian.h"
#include "core/base/result.h"

namespace quillet::viewer {

inline constexpr size_t kPlacementValueSize = 8;

// Which numbers the 8 bytes hold. Both layouts are stored by released programs and stay as they are.
enum class PlacementLayout {
  // Four signed 16-bit little-endian numbers: width, height, left, top of the outer frame (the
  // book's "MainFormSettings" and the compiler window's).
  kFrame16,
  // Two signed 32-bit little-endian numbers: width, height; no position (the test browser's
  // "BrowserFormSettings").
  kSize32,
};

// A window's stored size and place; left and top are 0 for a layout without a position.
struct StoredPlacement {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  bool operator==(const StoredPlacement&) const = default;
};

// A number that does not fit its field is clamped to the field's range (never cut to its low bits,
// which would store a far-away place for a slightly large one).
Bytes EncodePlacementValue(PlacementLayout layout, const StoredPlacement& placement);

// The stored numbers (sign-extended). nullopt for a value shorter than 8 bytes, whose numbers the
// data does not define; an error for a longer one. What either means is the caller's rule.
Result<std::optional<StoredPlacement>> DecodePlacementValue(PlacementLayout layout, ByteView value);

}  // namespace quillet::viewer
