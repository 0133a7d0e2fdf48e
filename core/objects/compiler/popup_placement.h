// Where the popup window goes: the asked rectangle, fitted into the work area.
#pragma once

#include "core/objects/compiler/compiler_host.h"

namespace quillet::compiler_objects {

// Narrows (to W - 30) or lowers (to H - 30) a rectangle larger than the work area of size W x H,
// then moves it left or up so that its right and bottom edges stay inside. A negative left or
// top is kept: the rectangle is never moved right or down.
WindowRect FitToWorkArea(WindowRect r, int work_width, int work_height);

}  // namespace quillet::compiler_objects
