// Page zoom of the main pane: the steps Ctrl+plus and Ctrl+minus walk, the limits, and the form
// the level is kept in under the book's key.
#pragma once

#include <cstdint>

namespace quillet::viewer {

inline constexpr double kMinZoom = 0.3;
inline constexpr double kMaxZoom = 3.0;
inline constexpr double kDefaultZoom = 1.0;

// The next step up or down from `current` (a level between two steps goes to the nearer one in
// that direction); at the limit the level stays.
double ZoomIn(double current);
double ZoomOut(double current);

// Keeps a level within kMinZoom..kMaxZoom; anything not a number is the default.
double ClampZoom(double level);

// Stored as whole percent (100 = no zoom). A stored value outside the limits is clamped; zero,
// negative or absent reads as the default.
int32_t ZoomToStored(double level);
double ZoomFromStored(int32_t percent);

}  // namespace quillet::viewer
