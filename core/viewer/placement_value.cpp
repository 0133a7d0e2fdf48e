// The 8-byte window placement values the window programs keep in the registry.
#include "core/viewer/placement_value.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quillet::viewer {
namespace {

// Converts window placements to and from 8 bytes that carry no mark of their layout, so reader and
// writer must name the same one. Writing kFrame16 saturates each number to 16 bits, so 40000 is
// stored as 32767, while kSize32 drops left and top.
int16_t clamp16(int value) {
  return static_cast<int16_t>(
      std::clamp<int>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace

Bytes EncodePlacementValue(PlacementLayout layout, const StoredPlacement& p) {
  Bytes out;
  out.reserve(kPlacementValueSize);
  switch (layout) {
    case PlacementLayout::kFrame16:
      for (int value : {p.width, p.height, p.left, p.top}) append_le<int16_t>(out, clamp16(value));
      break;
    case PlacementLayout::kSize32:
      append_le<int32_t>(out, p.width);
      append_le<int32_t>(out, p.height);
      break;
  }
  return out;
}

Result<std::optional<StoredPlacement>> DecodePlacementValue(PlacementLayout layout, ByteView value) {
  if (value.size() > kPlacementValueSize)
    return make_error(ErrorCode::Invalid, "the stored window placement is longer than 8 bytes");
  // An empty or 5-byte value is a success holding nullopt, not an error. Past this line the size
  // is exactly 8, which keeps the fixed-offset loads below inside the data.
  if (value.size() < kPlacementValueSize) return std::optional<StoredPlacement>();
  const std::byte* p = value.data();
  switch (layout) {
    case PlacementLayout::kFrame16:
      return std::optional<StoredPlacement>(StoredPlacement{load_le<int16_t>(p), load_le<int16_t>(p + 2),
                                                            load_le<int16_t>(p + 4), load_le<int16_t>(p + 6)});
    case PlacementLayout::kSize32:
      return std::optional<StoredPlacement>(StoredPlacement{load_le<int32_t>(p), load_le<int32_t>(p + 4), 0, 0});
  }
  return std::optional<StoredPlacement>();
}

}  // namespace quillet::viewer
