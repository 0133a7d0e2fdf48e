// BottomBar: the strip along the window's bottom edge with one centred line of text, which opens
// an address when the book links it.
#include "apps/ebook/bottom_bar.h"

#include <utility>

#include "core/viewer/text_contrast.h"
#include "gtk/base/callback_guard.h"

namespace quillet::ebook {
namespace {

// The colour behind the bar: the window's background, which the bar does not paint over.
viewer::Rgb background_behind(GtkWidget* widget) {
  GtkStyleContext* style = gtk_widget_get_style_context(gtk_widget_get_toplevel(widget));
  GdkRGBA* bg = nullptr;
  gtk_style_context_get(style, gtk_style_context_get_state(style), GTK_STYLE_PROPERTY_BACKGROUND_COLOR, &bg, nullptr);
  viewer::Rgb rgb{1, 1, 1};
  if (bg) {
    rgb = {bg->red, bg->green, bg->blue};
    gdk_rgba_free(bg);
  }
  return rgb;
}

// The author's colour was chosen for a light bar. On a dark one (the desktop's dark style) it is
// moved toward white just enough to stay readable; on a light bar it is drawn as chosen.
GdkRGBA author_colour_on(uint32_t bbggrr, GtkWidget* widget) {
  viewer::Rgb text{(bbggrr & 0xFF) / 255.0, ((bbggrr >> 8) & 0xFF) / 255.0, ((bbggrr >> 16) & 0xFF) / 255.0};
  const viewer::Rgb background = background_behind(widget);
  if (viewer::RelativeLuminance(background) < 0.5) text = viewer::ReadableTextColour(text, background);
  return GdkRGBA{text.r, text.g, text.b, 1.0};
}

}  // namespace

BottomBar::BottomBar() {
  // Our own reference keeps the widget until the handlers are gone, whoever destroys it first.
  m_bar = GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new()));
  gtk_widget_add_events(m_bar, GDK_BUTTON_PRESS_MASK);
  gtk_widget_set_size_request(m_bar, -1, kBottomBarHeight);
  gtk_style_context_add_class(gtk_widget_get_style_context(m_bar), "quillet-bottom-bar");
  m_handlers = {
      g_signal_connect(m_bar, "draw", G_CALLBACK(&BottomBar::on_draw), this),
      g_signal_connect(m_bar, "button-press-event", G_CALLBACK(&BottomBar::on_press), this),
      g_signal_connect(m_bar, "realize", G_CALLBACK(&BottomBar::on_realize), this),
  };
}

BottomBar::~BottomBar() {
  for (gulong id : m_handlers)
    if (g_signal_handler_is_connected(m_bar, id)) g_signal_handler_disconnect(m_bar, id);
  g_object_unref(m_bar);
}

void BottomBar::set_text(std::string text) {
  m_text = std::move(text);
  gtk_widget_queue_draw(m_bar);
}

void BottomBar::set_text_colour(std::optional<uint32_t> bbggrr) {
  m_colour = bbggrr;
  gtk_widget_queue_draw(m_bar);
}

void BottomBar::set_url(std::string url) {
  m_url = std::move(url);
  update_cursor();
  gtk_widget_queue_draw(m_bar);
}

void BottomBar::update_cursor() {
  GdkWindow* window = gtk_widget_get_window(m_bar);
  if (!window) return;
  GdkCursor* cursor = linked() ? gdk_cursor_new_from_name(gtk_widget_get_display(m_bar), "pointer") : nullptr;
  gdk_window_set_cursor(window, cursor);
  if (cursor) g_object_unref(cursor);
}

// The background of the window behind it, then the text centred across the bar at its top.
gboolean BottomBar::on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* self = static_cast<BottomBar*>(data);
  return gtkutil::guarded(
      "bottom bar draw",
      [&]() -> gboolean {
        int width = gtk_widget_get_allocated_width(widget);
        int height = gtk_widget_get_allocated_height(widget);
        GtkStyleContext* style = gtk_widget_get_style_context(widget);
        gtk_render_background(style, cr, 0, 0, width, height);
        if (self->m_text.empty()) return TRUE;
        PangoLayout* layout = gtk_widget_create_pango_layout(widget, self->m_text.c_str());
        if (self->linked()) {
          PangoAttrList* attrs = pango_attr_list_new();
          pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
          pango_layout_set_attributes(layout, attrs);
          pango_attr_list_unref(attrs);
        }
        GdkRGBA colour;
        if (self->m_colour) {
          colour = author_colour_on(*self->m_colour, widget);
        } else {
          gtk_style_context_get_color(style, gtk_style_context_get_state(style), &colour);
        }
        int text_width = 0;
        pango_layout_get_pixel_size(layout, &text_width, nullptr);
        gdk_cairo_set_source_rgba(cr, &colour);
        cairo_move_to(cr, width / 2 - text_width / 2, 0);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        return TRUE;
      },
      TRUE);
}

gboolean BottomBar::on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<BottomBar*>(data);
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  gtkutil::guarded_void("bottom bar click", [&] {
    if (self->linked() && self->on_click) self->on_click(self->m_url);
  });
  return TRUE;
}

void BottomBar::on_realize(GtkWidget*, gpointer data) {
  gtkutil::guarded_void("bottom bar", [&] { static_cast<BottomBar*>(data)->update_cursor(); });
}

}  // namespace quillet::ebook
