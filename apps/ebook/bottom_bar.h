// BottomBar: the strip along the window's bottom edge with one centred line of text, which opens
// an address when the book links it.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillet::ebook {

inline constexpr int kBottomBarHeight = 19;

class BottomBar {
 public:
  BottomBar();
  ~BottomBar();
  BottomBar(const BottomBar&) = delete;
  BottomBar& operator=(const BottomBar&) = delete;

  // The bar's widget; it belongs to the container it is packed into.
  GtkWidget* widget() const { return m_bar; }

  void set_text(std::string text);
  // 0x00BBGGRR; nullopt draws in the theme's button-text colour. On a dark style the colour is
  // lightened as far as it must be to reach a contrast of 4.5 against the bar.
  void set_text_colour(std::optional<uint32_t> bbggrr);
  // A linked bar shows the hand cursor and underlined text, and a click calls on_click with the
  // address. An empty address unlinks it.
  void set_url(std::string url);
  bool linked() const { return !m_url.empty(); }
  const std::string& text() const { return m_text; }

  std::function<void(const std::string& url)> on_click;

 private:
  static gboolean on_draw(GtkWidget*, cairo_t*, gpointer);
  static gboolean on_press(GtkWidget*, GdkEventButton*, gpointer);
  static void on_realize(GtkWidget*, gpointer);
  void update_cursor();

  GtkWidget* m_bar = nullptr;
  std::string m_text;
  std::optional<uint32_t> m_colour;
  std::string m_url;
  std::vector<gulong> m_handlers;
};

}  // namespace quillet::ebook
