// PopupForm: the program's one small borderless window that shows a page next to what the reader
// is looking at, until it is hidden or loses activation.
#include "gtk/popup/popup_form.h"

#include <utility>

#include "gtk/base/callback_guard.h"
#include "gtk/page/document_hooks.h"
#include "gtk/shell/monitors.h"

namespace quillet::popup {

PopupForm::PopupForm(PaneFactory make_pane, std::string document_hooks, PopupVariant variant)
    : m_make_pane(std::move(make_pane)), m_document_hooks(std::move(document_hooks)), m_variant(std::move(variant)) {}

PopupForm::~PopupForm() {
  if (!m_window) return;
  if (g_signal_handler_is_connected(m_window, m_active_handler))
    g_signal_handler_disconnect(m_window, m_active_handler);
  m_pane.reset();
  gtk_widget_destroy(m_window);
  g_object_unref(m_window);
}

// No frame, no taskbar entry; the pane fills the window. Links inside it load inside it: the pane
// has no navigation rules. No context menu and no key reaches the engine.
void PopupForm::ensure_window() {
  if (m_window) return;
  m_window = GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  GtkWindow* window = GTK_WINDOW(m_window);
  gtk_window_set_title(window, kPopupCaption);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_default_size(window, kPopupWidth, kPopupHeight);
  // Closing it from the desktop only hides it: the window lives for the rest of the run.
  g_signal_connect(m_window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
  m_active_handler = g_signal_connect(m_window, "notify::is-active", G_CALLBACK(&PopupForm::on_active_changed), this);

  m_pane = m_make_pane();
  m_pane->on_context_menu = [](int, int) { return true; };
  m_pane->on_key = [this](const GdkEventKey& key) {
    if (m_variant.escape_hides && key.keyval == GDK_KEY_Escape) gtk_widget_hide(m_window);
    return true;
  };
  m_pane->on_document_complete = [this](const std::string&) { page::RunDocumentHooks(*m_pane, m_document_hooks); };
  gtk_container_add(GTK_CONTAINER(m_window), m_pane->widget());
  gtk_widget_show(m_pane->widget());
}

void PopupForm::NavigatePopup(const std::string& url) {
  ensure_window();
  m_pane->navigate(url, !m_variant.keep_history);
  if (m_variant.pump) m_variant.pump();
}

void PopupForm::HidePopup() {
  ensure_window();
  gtk_widget_hide(m_window);
}

viewer::Rect PopupForm::PopupWorkArea() const {
  return shell::PrimaryMonitorArea(nullptr, shell::MonitorArea::WorkArea);
}

void PopupForm::ShowPopupAt(const viewer::Rect& frame) {
  ensure_window();
  GtkWindow* window = GTK_WINDOW(m_window);
  gtk_window_move(window, frame.left, frame.top);
  gtk_window_resize(window, frame.width > 0 ? frame.width : 1, frame.height > 0 ? frame.height : 1);
  m_active_since_shown = false;
  gtk_widget_show(m_window);
  gtk_window_present(window);
}

void PopupForm::on_active_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<PopupForm*>(data);
  gtkutil::guarded_void("popup activation", [&] {
    // A deactivation counts only after the window was active since it was last shown: the focus
    // change of an earlier hide may arrive after the next show.
    if (gtk_window_is_active(GTK_WINDOW(self->m_window))) {
      self->m_active_since_shown = true;
    } else if (self->m_active_since_shown && gtk_widget_get_visible(self->m_window)) {
      self->m_active_since_shown = false;
      gtk_widget_hide(self->m_window);
    }
  });
}

}  // namespace quillet::popup
