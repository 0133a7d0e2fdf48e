// ViewerWindow: applying the book's configuration to the window, the left-panel operations and the
// window's minimum size.
#include <algorithm>
#include <string>

#include "apps/ebook/viewer_window.h"
#include "apps/ebook/window_layout.h"
#include "core/registry/ebook_key.h"
#include "core/viewer/window_sizing.h"
#include "gtk/shell/window_style.h"

namespace quillet::ebook {
namespace {

constexpr const char* kLeftPanelOpenCall = "onLeftPanelOpen();";
constexpr const char* kLeftPanelCloseCall = "onLeftPanelClose();";
constexpr const char* kSearchOpenCall = "onSearchOpen();";
constexpr const char* kSearchCloseCall = "onSearchClose();";

bool is_colour_text(const std::string& value) {
  if (value.size() != 6) return false;
  for (char c : value)
    if (!g_ascii_isxdigit(c)) return false;
  return true;
}

}  // namespace

// The configuration is applied in a fixed order: the book's facts and caption, the window's style
// and sizes, the panes, the bottom bar, the left panel. Panes made later take their state from
// the layout when they arrive.
void ViewerWindow::apply_cfg() {
  auto bytes = m_archive->Extract(config::kBookConfigEntry);
  config::SettingsList list = bytes ? config::LoadCfg(ByteView(*bytes)) : config::SettingsList();
  m_cfg = config::LoadBookConfig(list);
  m_ebook_key = registry::MakeEBookKey(list.value(config::ParamName("Common", "EBookID")), m_cfg.common.ebook_name);
  gtk_window_set_title(GTK_WINDOW(m_window), m_cfg.common.ebook_name.c_str());
  m_cfg_applied = true;

  apply_window_style();
  apply_size_hints();
  m_layout->set_control_bar(m_cfg.control_bar.show, m_cfg.control_bar.height);
  apply_bottom_bar(list);
  apply_left_panel();
}

void ViewerWindow::apply_window_style() {
  shell::ApplyWindowStyle(GTK_WINDOW(m_window), {m_cfg.window.minimize, m_cfg.window.maximize, m_cfg.window.resizable});
}

void ViewerWindow::apply_bottom_bar(const config::SettingsList& list) {
  BottomBar& bar = m_layout->bottom_bar();
  if (!m_cfg.bottom_bar.enabled) {
    gtk_widget_hide(bar.widget());
    gtk_widget_set_sensitive(bar.widget(), FALSE);
    return;
  }
  bar.set_text(m_cfg.bottom_bar.text);
  // Without a valid colour of its own the bar draws in the theme's text colour.
  bool own_colour = is_colour_text(list.value(config::ParamName("BottomBar", "TextColor")));
  bar.set_text_colour(own_colour ? std::optional<uint32_t>(m_cfg.bottom_bar.text_color) : std::nullopt);
  bar.set_url(m_cfg.bottom_bar.url);
}

void ViewerWindow::apply_left_panel() {
  const config::ContentsBarConfig& bar = m_cfg.contents_bar;
  // With only a search pane, the search pane is always the one the panel shows.
  if (bar.search_bar_only) m_layout->select_left_pane(true);
  if (!bar.enabled) return;
  m_layout->fill_left_panel_with_search();
  m_layout->set_left_panel_width(m_cfg.window.init_wdt_l);
  if (bar.show) open_left_panel_at_start();
  if (bar.splitter) {
    m_splitter_enabled = true;
    layout::Splitter& splitter = m_layout->splitter();
    splitter.set_colour(bar.splitter_color);
    splitter.set_width(bar.splitter_width);
    splitter.set_limits({m_cfg.window.min_left_panel_wdt, m_cfg.window.min_right_panel_wdt});
    m_layout->set_splitter_visible(m_layout->left_panel_visible());
  }
}

// The panel opens with the contents pane, or the search pane in a book that has only that.
void ViewerWindow::open_left_panel_at_start() {
  if (m_cfg.contents_bar.search_bar_only) {
    SelectSearchPane();
    NotifySearchOpen();
  } else {
    SelectContentsPane();
    NotifySearchClose();
  }
  OpenLeftPanel();
}

// Once the window is gone (pages' unload handlers still call while it closes), panel operations
// do nothing.
void ViewerWindow::OpenLeftPanel() {
  if (gone()) return;
  if (m_splitter_enabled) m_layout->set_splitter_visible(true);
  m_layout->set_left_panel_visible(true);
  UpdateMinWidth();
  CallControlBar(kLeftPanelOpenCall);
}

void ViewerWindow::CloseLeftPanel() {
  if (gone()) return;
  m_layout->set_left_panel_visible(false);
  if (m_splitter_enabled) m_layout->set_splitter_visible(false);
  UpdateMinWidth();
  CallControlBar(kLeftPanelCloseCall);
}

void ViewerWindow::SelectSearchPane() {
  if (!gone()) m_layout->select_left_pane(true);
}
void ViewerWindow::SelectContentsPane() {
  if (!gone()) m_layout->select_left_pane(false);
}
void ViewerWindow::NotifySearchOpen() { CallControlBar(kSearchOpenCall); }
void ViewerWindow::NotifySearchClose() { CallControlBar(kSearchCloseCall); }
bool ViewerWindow::LeftPanelIsOpen() const { return !gone() && m_layout->left_panel_visible(); }
bool ViewerWindow::SearchPaneSelected() const { return !gone() && m_layout->search_selected(); }

void ViewerWindow::CallControlBar(std::string_view call) {
  if (m_control_bar && !gone()) bridge::CallPageScript(m_control_bar->view(), call);
}

void ViewerWindow::UpdateMinWidth() {
  if (!m_cfg_applied) return;
  apply_size_hints();
}

// The minimum outer size, as size hints of the client area (the frame's extra size taken off).
// A window the reader may not resize gets its size as both minimum and maximum, grown to the
// minimum when that is larger.
void ViewerWindow::apply_size_hints() {
  viewer::MinWidthInput in;
  in.frame_width = m_frame_width;
  in.left_panel_open = m_layout->left_panel_visible();
  in.left_panel_width = m_layout->left_panel_width();
  in.splitter_visible = m_layout->splitter_visible();
  in.splitter_width = m_layout->splitter().width();
  in.min_right_panel_width = m_cfg.window.min_right_panel_wdt;
  GdkGeometry hints{};
  hints.min_width = std::max(1, viewer::MinOuterWidth(in) - m_frame_width);
  hints.min_height = std::max(1, m_cfg.window.min_hgt - m_frame_height);
  int mask = GDK_HINT_MIN_SIZE;
  if (!m_cfg.window.resizable) {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(m_window), &width, &height);
    if (m_wanted_outer) {
      width = m_wanted_outer->first - m_frame_width;
      height = m_wanted_outer->second - m_frame_height;
    }
    hints.min_width = hints.max_width = std::max(hints.min_width, width);
    hints.min_height = hints.max_height = std::max(hints.min_height, height);
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &hints, static_cast<GdkWindowHints>(mask));
}

}  // namespace quillet::ebook
