// Splitter: a coloured bar that resizes the panel on its left by dragging, within two limits.
#include "gtk/layout/splitter.h"

#include "gtk/base/callback_guard.h"

namespace quillet::layout {

using gtkutil::guarded_void;

Splitter::Splitter(GtkWidget* panel) : m_panel(panel) {
  // Our own reference keeps the widget until the handlers are gone, whoever destroys it first.
  m_bar = GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new()));
  // A drawing area does not receive button events unless asked. The motion mask covers only
  // movement with the first button held, so plain hovering sends nothing.
  gtk_widget_add_events(m_bar, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK);
  gtk_widget_set_size_request(m_bar, m_width, -1);
  m_handlers = {
      g_signal_connect(m_bar, "draw", G_CALLBACK(&Splitter::on_draw), this),
      g_signal_connect(m_bar, "button-press-event", G_CALLBACK(&Splitter::on_press), this),
      g_signal_connect(m_bar, "motion-notify-event", G_CALLBACK(&Splitter::on_motion), this),
      g_signal_connect(m_bar, "button-release-event", G_CALLBACK(&Splitter::on_release), this),
      g_signal_connect(m_bar, "realize", G_CALLBACK(&Splitter::on_realize), this),
  };
}

// The container may keep the bar alive after this object, and the handlers carry a pointer to it,
// so they must go first. Destroying the widget already removes its handlers, hence the check
// before each disconnect.
Splitter::~Splitter() {
  for (gulong id : m_handlers)
    if (g_signal_handler_is_connected(m_bar, id)) g_signal_handler_disconnect(m_bar, id);
  g_object_unref(m_bar);
}

// Red is in the lowest byte: 0x336699 gives red 0x99 (0.6), green 0x66 (0.4) and blue 0x33 (0.2).
void Splitter::set_colour(uint32_t bbggrr) {
  m_red = (bbggrr & 0xFF) / 255.0;
  m_green = ((bbggrr >> 8) & 0xFF) / 255.0;
  m_blue = ((bbggrr >> 16) & 0xFF) / 255.0;
  gtk_widget_queue_draw(m_bar);
}

// Negative widths become 0, since GTK reads a size request of -1 as "use the natural size".
void Splitter::set_width(int width) {
  m_width = width < 0 ? 0 : width;
  gtk_widget_set_size_request(m_bar, m_width, -1);
}

// Takes the wanted panel width and lets DragLeftPanel settle the final one from the current width,
// the parent's width, the bar and the limits. The panel changes only through its size request.
void Splitter::drag_to(int panel_width) {
  int current = -1;
  gtk_widget_get_size_request(m_panel, &current, nullptr);
  // A request of -1 means none was set, so the width on screen stands in for it.
  if (current < 0) current = gtk_widget_get_allocated_width(m_panel);
  GtkWidget* area = gtk_widget_get_parent(m_bar);
  int client = area ? gtk_widget_get_allocated_width(area) : 0;
  int width = viewer::DragLeftPanel(current, panel_width, client, m_width, m_limits);
  // An unchanged width ends here, so on_moved is called only when a new width was requested.
  if (width == current) return;
  gtk_widget_set_size_request(m_panel, width, -1);
  if (on_moved) on_moved();
}

gboolean Splitter::on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* self = static_cast<Splitter*>(data);
  cairo_set_source_rgb(cr, self->m_red, self->m_green, self->m_blue);
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
  cairo_fill(cr);
  return TRUE;
}

gboolean Splitter::on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<Splitter*>(data);
  // GTK also sends double and triple press events; only the plain press of the primary button
  // starts a drag.
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
  self->m_dragging = true;
  // Root coordinates are used because the bar moves with the panel during the drag, which would
  // shift positions measured from the bar itself.
  self->m_press_x = event->x_root;
  gtk_widget_get_size_request(self->m_panel, &self->m_press_width, nullptr);
  return TRUE;
}

gboolean Splitter::on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<Splitter*>(data);
  if (!self->m_dragging) return FALSE;
  // Each width is worked out from the press, not from the previous motion, so rounding does not
  // add up. Pressed at 500 with a panel of 200, a pointer at 530 asks for 230.
  guarded_void("splitter drag",
               [&] { self->drag_to(self->m_press_width + static_cast<int>(event->x_root - self->m_press_x)); });
  return TRUE;
}

gboolean Splitter::on_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<Splitter*>(data);
  // Releasing another button during a drag does not end it.
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  self->m_dragging = false;
  return TRUE;
}

// The cursor belongs to the GdkWindow, which exists only once the widget is realized, so the
// constructor cannot set it.
void Splitter::on_realize(GtkWidget* widget, gpointer) {
  GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(widget), "col-resize");
  gdk_window_set_cursor(gtk_widget_get_window(widget), cursor);
  // The window keeps its own reference to the cursor. The pointer is null when the cursor theme
  // lacks that name.
  if (cursor) g_object_unref(cursor);
}

}  // namespace quillet::layout
