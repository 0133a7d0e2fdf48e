// The desktop's monitors as the windows' placement arithmetic sees them.
#include "gtk/shell/monitors.h"

namespace quillet::shell {
namespace {

// Finds the display of a widget, or the default one, asks GDK about its monitors and hands their
// rectangles on as viewer::Rect. Nothing is kept between calls, so a change of monitors shows only
// when the caller asks again.
GdkDisplay* display_of(GtkWidget* widget) {
  return widget ? gtk_widget_get_display(widget) : gdk_display_get_default();
}

viewer::Rect rect_of(const GdkRectangle& r) { return viewer::Rect{r.x, r.y, r.width, r.height}; }

}  // namespace

viewer::Rect PrimaryMonitorArea(GtkWidget* widget, MonitorArea which, viewer::Rect fallback) {
  GdkDisplay* display = display_of(widget);
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  // GDK can name no primary monitor even when some are attached.
  if (!monitor && display && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return fallback;
  GdkRectangle area{};
  if (which == MonitorArea::Geometry) gdk_monitor_get_geometry(monitor, &area);
  else
    gdk_monitor_get_workarea(monitor, &area);
  return rect_of(area);
}

std::vector<viewer::Rect> WorkAreas(GtkWidget* widget) {
  std::vector<viewer::Rect> areas;
  GdkDisplay* display = display_of(widget);
  // Without a display the list is empty, so callers must not count on a first element.
  if (!display) return areas;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    areas.push_back(rect_of(area));
  }
  return areas;
}

}  // namespace quillet::shell
