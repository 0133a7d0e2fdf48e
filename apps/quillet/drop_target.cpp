// DropTarget: takes file drops on the compiler window's panes before the web engine sees them.
#include "apps/quillet/drop_target.h"

#include <utility>

#include "gtk/base/callback_guard.h"
#include "gtk/shell/main_loop_task.h"

namespace quillet::compiler_app {

DropTarget::DropTarget(Handler handler)
    : m_handler(std::move(handler)), m_uri_list(gdk_atom_intern_static_string("text/uri-list")) {}

DropTarget::~DropTarget() {
  *m_alive = false;
  m_connections.clear();
}

// Our handlers run before the engine's (which it connects after the signal's default), so a
// handled motion or drop, which returns TRUE, ends the signal there; the two signals that return
// nothing are stopped by name.
void DropTarget::Attach(GtkWidget* widget) {
  const std::pair<const char*, GCallback> signals[] = {
      {"drag-motion", G_CALLBACK(&DropTarget::on_drag_motion)},
      {"drag-leave", G_CALLBACK(&DropTarget::on_drag_leave)},
      {"drag-drop", G_CALLBACK(&DropTarget::on_drag_drop)},
      {"drag-data-received", G_CALLBACK(&DropTarget::on_drag_data_received)},
  };
  for (const auto& [signal, handler] : signals) {
    m_connections.push_back(std::make_unique<shell::SignalConnection>());
    m_connections.back()->connect(widget, signal, handler, this);
  }
}

bool DropTarget::takes(GdkDragContext* context) const {
  // A drag that starts in this program has a source widget here; it stays the engine's.
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == m_uri_list) return true;
  return false;
}

// The data's type is not checked against the target asked for: some sources answer a request
// for text/uri-list with their own name for it. Lines that are no file addresses are refused by
// the decision that reads them.
void DropTarget::received(GdkDragContext* context, GtkSelectionData* data, guint time) {
  m_awaited = nullptr;
  const gint length = gtk_selection_data_get_length(data);
  const guchar* bytes = gtk_selection_data_get_data(data);
  std::string uri_list = length > 0 && bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : "";
  gtk_drag_finish(context, !uri_list.empty(), FALSE, time);
  // The handler may ask questions in dialogs of their own: it runs once the drop has ended.
  shell::PostToMainLoop("drop", [alive = std::weak_ptr<bool>(m_alive), this, uri_list = std::move(uri_list)] {
    if (auto live = alive.lock(); live && *live && m_handler) m_handler(uri_list);
  });
}

gboolean DropTarget::on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  return gtkutil::guarded(
      "drag-motion",
      [&]() -> gboolean {
        auto* self = static_cast<DropTarget*>(data);
        if (!self->takes(context)) return FALSE;
        gdk_drag_status(context, GDK_ACTION_COPY, time);
        return TRUE;
      },
      FALSE);
}

void DropTarget::on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  gtkutil::guarded_void("drag-leave", [&] {
    if (static_cast<DropTarget*>(data)->takes(context)) g_signal_stop_emission_by_name(widget, "drag-leave");
  });
}

gboolean DropTarget::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  return gtkutil::guarded(
      "drag-drop",
      [&]() -> gboolean {
        auto* self = static_cast<DropTarget*>(data);
        if (!self->takes(context)) return FALSE;
        self->m_awaited = context;
        gtk_drag_get_data(widget, context, self->m_uri_list, time);
        return TRUE;
      },
      FALSE);
}

void DropTarget::on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                       GtkSelectionData* selection, guint, guint time, gpointer data) {
  gtkutil::guarded_void("drag-data-received", [&] {
    auto* self = static_cast<DropTarget*>(data);
    if (context != self->m_awaited) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    self->received(context, selection, time);
  });
}

}  // namespace quillet::compiler_app
