// DropTarget: the compiler window's panes take drops of files (text/uri-list) from other programs
// in place of the web engine, which would load a dropped file in the pane.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtk/shell/signal_connection.h"

namespace quillet::compiler_app {

class DropTarget {
 public:
  // Called with the dropped text/uri-list once the drop has been answered, from the main loop.
  using Handler = std::function<void(const std::string& uri_list)>;

  explicit DropTarget(Handler handler);
  ~DropTarget();
  DropTarget(const DropTarget&) = delete;
  DropTarget& operator=(const DropTarget&) = delete;

  // Takes the drops on `widget` (a pane's view, which must outlive this object or disconnect it
  // when it goes) that offer text/uri-list and come from another program. Drags inside the
  // program (text moved between fields) stay the engine's.
  void Attach(GtkWidget* widget);

 private:
  bool takes(GdkDragContext* context) const;
  void received(GdkDragContext* context, GtkSelectionData* data, guint time);

  static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
  static void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer);
  static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
  static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer);

  Handler m_handler;
  GdkAtom m_uri_list;
  GdkDragContext* m_awaited = nullptr;  // the drop whose data was asked for (compared, never used)
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::vector<std::unique_ptr<shell::SignalConnection>> m_connections;
};

}  // namespace quillet::compiler_app
