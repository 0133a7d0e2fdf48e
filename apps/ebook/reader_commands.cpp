// ViewerWindow: the reader's shortcuts and mouse buttons in the main pane (find, zoom, history,
// print), and the page zoom kept per book ("MainPaneZoom" in the book's key, whole percent).
#include "apps/ebook/viewer_window.h"

#include <cstdio>

#include "core/registry/reg_proc.h"
#include "gtk/popup/popup_form.h"

namespace quillet::ebook {
namespace {

constexpr const char* kZoomValue = "MainPaneZoom";

}  // namespace

// History steps follow the control bar's Back and Forward: they skip the pages kept out of the
// history (the init page), and do nothing at either end.
void ViewerWindow::RunReaderCommand(viewer::ReaderCommand command) {
  if (!m_browser || gone()) return;
  switch (command) {
    case viewer::ReaderCommand::Find:
      if (m_find_bar) m_find_bar->Open();
      return;
    case viewer::ReaderCommand::ZoomIn: SetZoom(viewer::ZoomIn(m_zoom)); return;
    case viewer::ReaderCommand::ZoomOut: SetZoom(viewer::ZoomOut(m_zoom)); return;
    case viewer::ReaderCommand::ZoomReset: SetZoom(viewer::kDefaultZoom); return;
    case viewer::ReaderCommand::Back:
      if (m_browser->can_go_back()) (void)m_browser->go_back();
      return;
    case viewer::ReaderCommand::Forward:
      if (m_browser->can_go_forward()) (void)m_browser->go_forward();
      return;
    case viewer::ReaderCommand::Print: PrintMainPage(); return;
  }
}

void ViewerWindow::SetZoom(double level) {
  level = viewer::ClampZoom(level);
  if (level != m_zoom) m_zoom_changed = true;
  m_zoom = level;
  if (m_browser) m_browser->set_zoom(level);
  if (m_popup && m_popup->pane()) m_popup->pane()->set_zoom(level);
  if (m_options.automation) std::fprintf(stderr, "quillet: zoom: %d%%\n", viewer::ZoomToStored(level));
}

// A book that switches Ctrl keys off gives the reader no way to zoom, so its pages show unzoomed.
void ViewerWindow::restore_zoom() {
  if (m_cfg.brsr.disable_ctrl_keys) return;
  auto stored =
      registry::SharedRegistry::Instance().ReadRegInt(registry::RootKey::CurrentUser, m_ebook_key, kZoomValue);
  if (!stored) return;
  m_zoom = viewer::ZoomFromStored(*stored);
  if (m_browser) m_browser->set_zoom(m_zoom);
}

void ViewerWindow::save_zoom() {
  if (!m_zoom_changed) return;
  auto& reg = registry::SharedRegistry::Instance();
  if (auto key = reg.EnsureRegKey(registry::RootKey::CurrentUser, m_ebook_key); !key || !*key) return;
  (void)reg.WriteRegInt(registry::RootKey::CurrentUser, m_ebook_key, kZoomValue, viewer::ZoomToStored(m_zoom));
}

}  // namespace quillet::ebook
