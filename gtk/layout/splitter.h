// Splitter: a coloured bar that resizes the panel on its left by dragging, within two limits.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "core/viewer/window_sizing.h"

namespace quillet::layout {

class Splitter {
 public:
  // `panel` is the widget left of the bar whose width the bar sets (as its size request); both
  // share one horizontal container, whose width is the area the limits apply to.
  explicit Splitter(GtkWidget* panel);
  ~Splitter();
  Splitter(const Splitter&) = delete;
  Splitter& operator=(const Splitter&) = delete;

  // The bar's widget; it belongs to the container it is packed into.
  GtkWidget* widget() const { return m_bar; }

  // Colour as 0x00BBGGRR (red in the low byte).
  void set_colour(uint32_t bbggrr);
  void set_width(int width);
  int width() const { return m_width; }
  void set_limits(viewer::SplitterLimits limits) { m_limits = limits; }
  const viewer::SplitterLimits& limits() const { return m_limits; }

  // Moves the bar as a drag to that panel width would, limits applied.
  void drag_to(int panel_width);

  // After every move of the bar.
  std::function<void()> on_moved;

 private:
  static gboolean on_draw(GtkWidget*, cairo_t*, gpointer);
  static gboolean on_press(GtkWidget*, GdkEventButton*, gpointer);
  static gboolean on_motion(GtkWidget*, GdkEventMotion*, gpointer);
  static gboolean on_release(GtkWidget*, GdkEventButton*, gpointer);
  static void on_realize(GtkWidget*, gpointer);

  GtkWidget* m_bar = nullptr;
  GtkWidget* m_panel = nullptr;
  int m_width = 5;
  double m_red = 0.6, m_green = 0.6, m_blue = 0.6;
  viewer::SplitterLimits m_limits;
  bool m_dragging = false;
  double m_press_x = 0;
  int m_press_width = 0;
  std::vector<gulong> m_handlers;
};

}  // namespace quillet::layout
