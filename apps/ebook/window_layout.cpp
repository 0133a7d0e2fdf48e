// WindowLayout: the viewer window's widgets: the left panel (search and contents panes, one at a
// time) from the top down to the bottom bar, the splitter, and the right part with the control
// bar over the main pane.
#include "apps/ebook/window_layout.h"

namespace quillet::ebook {

WindowLayout::WindowLayout(GtkWindow* window) {
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  m_body = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  m_left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  m_right = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  m_control_slot = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  m_splitter = std::make_unique<layout::Splitter>(m_left);
  m_bottom = std::make_unique<BottomBar>();

  gtk_widget_set_size_request(m_left, kBuiltInLeftPanelWidth, -1);
  gtk_box_pack_start(GTK_BOX(m_body), m_left, FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(m_body), m_splitter->widget(), FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(m_body), m_right, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(m_right), m_control_slot, FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(column), m_body, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(column), m_bottom->widget(), FALSE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);
  gtk_widget_show_all(column);
  gtk_widget_set_no_show_all(m_left, TRUE);
  gtk_widget_set_no_show_all(m_splitter->widget(), TRUE);
  gtk_widget_hide(m_left);
  gtk_widget_hide(m_splitter->widget());
  set_control_bar(true, kBuiltInControlBarHeight);
}

void WindowLayout::set_main_pane(GtkWidget* pane) {
  gtk_box_pack_start(GTK_BOX(m_right), pane, TRUE, TRUE, 0);
  gtk_widget_show(pane);
}

void WindowLayout::set_side_panes(GtkWidget* contents, GtkWidget* search, GtkWidget* control_bar) {
  m_contents = contents;
  m_search = search;
  m_control_bar = control_bar;
  gtk_box_pack_start(GTK_BOX(m_left), m_search, FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(m_left), m_contents, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(m_control_slot), m_control_bar, TRUE, TRUE, 0);
  place_left_panes();
  set_control_bar(m_control_bar_shown, m_control_bar_height);
}

// Before its pane exists the slot itself holds the space, so that the main pane keeps its size
// when the pane arrives; afterwards the pane does, and hiding it gives the space back.
void WindowLayout::set_control_bar(bool show, int height) {
  m_control_bar_shown = show;
  m_control_bar_height = height;
  if (!m_control_bar) {
    gtk_widget_set_size_request(m_control_slot, -1, show ? height : 0);
    return;
  }
  gtk_widget_set_size_request(m_control_slot, -1, -1);
  gtk_widget_set_size_request(m_control_bar, -1, height);
  gtk_widget_set_visible(m_control_bar, show);
}

void WindowLayout::fill_left_panel_with_search() {
  m_search_fills = true;
  place_left_panes();
}

void WindowLayout::place_left_panes() {
  if (!m_search) return;
  gtk_box_set_child_packing(GTK_BOX(m_left), m_search, m_search_fills, TRUE, 0, GTK_PACK_START);
  gtk_widget_set_size_request(m_search, -1, m_search_fills ? -1 : kBuiltInSearchHeight);
  if (m_selection_made) {
    gtk_widget_set_visible(m_search, m_search_selected);
    gtk_widget_set_visible(m_contents, !m_search_selected);
  } else {
    gtk_widget_show(m_search);
    gtk_widget_show(m_contents);
  }
}

void WindowLayout::set_left_panel_visible(bool visible) {
  m_left_visible = visible;
  gtk_widget_set_visible(m_left, visible);
}

void WindowLayout::set_left_panel_width(int width) { gtk_widget_set_size_request(m_left, width, -1); }

int WindowLayout::left_panel_width() const {
  int width = -1;
  gtk_widget_get_size_request(m_left, &width, nullptr);
  return width < 0 ? gtk_widget_get_allocated_width(m_left) : width;
}

void WindowLayout::select_left_pane(bool search) {
  m_selection_made = true;
  m_search_selected = search;
  place_left_panes();
}

void WindowLayout::set_splitter_visible(bool visible) {
  m_splitter_visible = visible;
  gtk_widget_set_visible(m_splitter->widget(), visible);
}

int WindowLayout::client_width() const { return gtk_widget_get_allocated_width(m_body); }

}  // namespace quillet::ebook
