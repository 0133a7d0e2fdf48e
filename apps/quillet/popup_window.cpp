// PopupWindow: a borderless window with one pane that hides itself when it loses the focus.
#include "apps/quillet/popup_window.h"

#include "apps/quillet/page_hooks.h"
#include "core/viewer/popup_geometry.h"
#include "gtk/pane/callback_guard.h"

namespace quillet::compiler_app {
namespace {

// Keeps one undecorated window with a browser pane for repeated use. The constructor builds it
// without showing it; each Show loads an address, fits the rectangle to the monitor's work area
// and presents the window. Escape, loss of focus and Hide only hide it, so the next Show reuses
// the same pane. With no primary monitor the first one serves, and with none at all the area stays
// 1024 by 768.
GdkRectangle work_area(GtkWidget* window) {
  GdkRectangle area{0, 0, 1024, 768};
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

}  // namespace

PopupWindow::PopupWindow(WebKitWebContext* context, pane::BrowserPane* related, GtkWindow* owner,
                         const std::function<void(WebKitWebView*)>& attach, bool automation) {
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // GTK holds its own reference to a toplevel; this one keeps m_window valid through
  // gtk_widget_destroy until the destructor's unref.
  g_object_ref_sink(m_window);
  gtk_window_set_title(GTK_WINDOW(m_window), "PopupForm");
  gtk_window_set_decorated(GTK_WINDOW(m_window), FALSE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(m_window), TRUE);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(m_window), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(m_window), GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_transient_for(GTK_WINDOW(m_window), owner);
  gtk_window_set_default_size(GTK_WINDOW(m_window), 360, 298);
  m_pane = std::make_unique<pane::BrowserPane>(context, related, nullptr, automation);
  attach(m_pane->view());
  // No menu and no engine keys inside the popup; links load inside it.
  m_pane->on_context_menu = [](int, int) { return true; };
  m_pane->on_key = [](const GdkEventKey& key) { return key.keyval != GDK_KEY_Escape ? true : false; };
  m_pane->on_document_complete = [this](const std::string&) { m_pane->run_script(kAllDocumentHooks); };
  gtk_container_add(GTK_CONTAINER(m_window), m_pane->widget());
  gtk_widget_show(m_pane->widget());
  g_signal_connect(m_window, "focus-out-event", G_CALLBACK(&PopupWindow::on_focus_out), this);
  // Runs before the window's default handler passes the key to the focused widget, so Escape hides
  // the popup whatever has the focus.
  g_signal_connect(m_window, "key-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventKey* key, gpointer) -> gboolean {
                     if (key->keyval == GDK_KEY_Escape) gtk_widget_hide(w);
                     return FALSE;
                   }),
                   nullptr);
}

PopupWindow::~PopupWindow() {
  // The pane goes first, since destroying the window would destroy the pane's widget while the
  // pane object still held it.
  m_pane.reset();
  gtk_widget_destroy(m_window);
  g_object_unref(m_window);
}

void PopupWindow::Show(const std::string& url, int left, int top, int width, int height,
                       const std::function<void()>& pump) {
  m_pane->navigate(url);
  // Called unconditionally, so an empty function would throw here.
  pump();
  gtk_widget_hide(m_window);
  const GdkRectangle area = work_area(m_window);
  const viewer::Rect r = viewer::AdjustPopupRect({left, top, width, height}, area.width, area.height);
  gtk_window_move(GTK_WINDOW(m_window), r.left, r.top);
  // GTK requires sizes above zero: a width of 0 becomes 1.
  gtk_window_resize(GTK_WINDOW(m_window), std::max(r.width, 1), std::max(r.height, 1));
  gtk_widget_show(m_window);
  gtk_window_present(GTK_WINDOW(m_window));
}

void PopupWindow::Hide() { gtk_widget_hide(m_window); }

bool PopupWindow::Visible() const { return gtk_widget_get_visible(m_window); }

gboolean PopupWindow::on_focus_out(GtkWidget* widget, GdkEvent*, gpointer) {
  gtkutil::guarded_void("popup focus-out", [&] { gtk_widget_hide(widget); });
  // FALSE lets GTK's own focus handling still run.
  return FALSE;
}

}  // namespace quillet::compiler_app
