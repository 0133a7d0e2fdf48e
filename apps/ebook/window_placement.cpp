// ViewerWindow: where the window opens ("MainFormSettings" in the book's key) and what is stored
// when it goes.
#include <algorithm>

#include "apps/ebook/viewer_window.h"
#include "core/registry/reg_proc.h"
#include "gtk/shell/monitors.h"

namespace quillet::ebook {
namespace {

constexpr const char* kPlacementValue = "MainFormSettings";

}  // namespace

Status ViewerWindow::RestoreWindowSettings() {
  viewer::PlacementInput in;
  in.restore_size = m_cfg.window.restore_size;
  in.restore_position = m_cfg.window.restore_position;
  in.init_width = m_cfg.window.init_wdt;
  in.init_height = m_cfg.window.init_hgt;
  if (in.restore_size || in.restore_position) {
    auto value =
        registry::SharedRegistry::Instance().ReadRegValue(registry::RootKey::CurrentUser, m_ebook_key, kPlacementValue);
    if (value) {
      if (value->type != registry::ValueType::Binary)
        return make_error(ErrorCode::Invalid, "the stored window placement is not binary");
      auto stored = viewer::DecodePlacementValue(viewer::PlacementLayout::kFrame16, value->data);
      if (!stored) return stored.error();
      in.stored = *stored;
    }
  }
  in.primary_monitor = shell::PrimaryMonitorArea(m_window, shell::MonitorArea::Geometry);
  in.work_areas = shell::WorkAreas(m_window);
  viewer::Placement placement = viewer::DecidePlacement(in);
  // Until the frame is known its size counts as nothing; note_frame corrects the client size
  // once a window manager has framed the window.
  m_wanted_outer = std::make_pair(placement.width, placement.height);
  gtk_window_resize(GTK_WINDOW(m_window), placement.width - m_frame_width, placement.height - m_frame_height);
  if (placement.left && placement.top) gtk_window_move(GTK_WINDOW(m_window), *placement.left, *placement.top);
  apply_size_hints();
  return {};
}

// Size and position are stored together whichever restore option the book has on.
void ViewerWindow::SaveWindowSettings() {
  if (!m_cfg.window.restore_size && !m_cfg.window.restore_position) return;
  if (m_frame.width <= 0 || m_frame.height <= 0) return;  // never shown
  auto& reg = registry::SharedRegistry::Instance();
  if (auto key = reg.EnsureRegKey(registry::RootKey::CurrentUser, m_ebook_key); !key || !*key) return;
  registry::RegValue value{registry::ValueType::Binary,
                           viewer::EncodePlacementValue(viewer::PlacementLayout::kFrame16,
                                                        {m_frame.width, m_frame.height, m_frame.left, m_frame.top})};
  (void)reg.WriteRegValue(registry::RootKey::CurrentUser, m_ebook_key, kPlacementValue, value);
}

// Follows the outer frame while the window is shown, so that closing can store it after the
// window has gone from the screen.
void ViewerWindow::note_frame() {
  GdkWindow* window = gtk_widget_get_window(m_window);
  if (!window || !gtk_widget_get_mapped(m_window)) return;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(window, &frame);
  int client_width = 0, client_height = 0;
  gtk_window_get_size(GTK_WINDOW(m_window), &client_width, &client_height);
  m_frame = viewer::Rect{frame.x, frame.y, frame.width, frame.height};
  int frame_width = std::max(0, frame.width - client_width);
  int frame_height = std::max(0, frame.height - client_height);
  if (frame_width == m_frame_width && frame_height == m_frame_height) return;
  m_frame_width = frame_width;
  m_frame_height = frame_height;
  if (m_wanted_outer)
    gtk_window_resize(GTK_WINDOW(m_window), m_wanted_outer->first - frame_width, m_wanted_outer->second - frame_height);
  UpdateMinWidth();
  m_wanted_outer.reset();
}

}  // namespace quillet::ebook
