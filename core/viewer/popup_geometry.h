// Where the popup window goes: the rectangle a page asks for, kept on the work area.
#pragma once

#include "core/viewer/geometry.h"

namespace quillet::viewer {

// A popup wider (higher) than the work area becomes 30 pixels narrower (lower) than it; one that
// reaches past the work area's right (bottom) edge moves left (up) until it ends there. Only the
// work area's size counts, not its offset, and the popup never moves right or down: a negative
// left or top stays as it is. Any int arguments are safe: the sums are taken in 64 bits and the
// results clamped to the int range.
Rect AdjustPopupRect(Rect requested, int work_width, int work_height);

}  // namespace quillet::viewer
