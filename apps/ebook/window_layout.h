// WindowLayout: the viewer window's widgets: the left panel (search and contents panes, one at a
// time) from the top down to the bottom bar, the splitter, and the right part with the control
// bar over the main pane.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "apps/ebook/bottom_bar.h"
#include "gtk/layout/splitter.h"

namespace quillet::ebook {

inline constexpr int kBuiltInLeftPanelWidth = 241;
inline constexpr int kBuiltInSearchHeight = 150;
inline constexpr int kBuiltInControlBarHeight = 60;

class WindowLayout {
 public:
  // Builds the widgets inside `window` (which owns them from then on).
  explicit WindowLayout(GtkWindow* window);
  WindowLayout(const WindowLayout&) = delete;
  WindowLayout& operator=(const WindowLayout&) = delete;

  // Panes arrive when they are made; every state set before takes effect on them then.
  void set_main_pane(GtkWidget* pane);
  void set_side_panes(GtkWidget* contents, GtkWidget* search, GtkWidget* control_bar);

  // The control bar's slot keeps its height even before its pane exists.
  void set_control_bar(bool show, int height);

  // From now on the search pane fills the left panel instead of sitting above the contents pane.
  void fill_left_panel_with_search();
  void set_left_panel_visible(bool visible);
  bool left_panel_visible() const { return m_left_visible; }
  void set_left_panel_width(int width);
  int left_panel_width() const;
  // Which left pane shows; the other is hidden.
  void select_left_pane(bool search);
  bool search_selected() const { return m_search_selected; }

  void set_splitter_visible(bool visible);
  bool splitter_visible() const { return m_splitter_visible; }
  layout::Splitter& splitter() { return *m_splitter; }
  BottomBar& bottom_bar() { return *m_bottom; }
  // The width of the client area left of the right part's own minimum.
  int client_width() const;

 private:
  void place_left_panes();

  GtkWidget* m_body = nullptr;   // left panel, splitter, right part
  GtkWidget* m_left = nullptr;   // the left panel
  GtkWidget* m_right = nullptr;  // control bar over the main pane
  GtkWidget* m_control_slot = nullptr;
  GtkWidget* m_contents = nullptr;
  GtkWidget* m_search = nullptr;
  GtkWidget* m_control_bar = nullptr;
  std::unique_ptr<layout::Splitter> m_splitter;
  std::unique_ptr<BottomBar> m_bottom;
  bool m_left_visible = false;
  bool m_search_fills = false;
  bool m_search_selected = false;
  bool m_selection_made = false;
  bool m_splitter_visible = false;
  bool m_control_bar_shown = false;
  int m_control_bar_height = kBuiltInControlBarHeight;
};

}  // namespace quillet::ebook
