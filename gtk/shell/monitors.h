// The desktop's monitors as the windows' placement arithmetic sees them.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "core/viewer/geometry.h"

namespace quillet::shell {

enum class MonitorArea { Geometry, WorkArea };

// The whole area or the work area (without panels) of the primary monitor, else of the first
// one, on the display of `widget` (the default display for nullptr); `fallback` without any.
viewer::Rect PrimaryMonitorArea(GtkWidget* widget, MonitorArea which, viewer::Rect fallback = {});

// Every monitor's work area, in the display's order.
std::vector<viewer::Rect> WorkAreas(GtkWidget* widget);

}  // namespace quillet::shell
