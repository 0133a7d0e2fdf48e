// A drag source for the end-to-end tests, standing in for a file manager: a small window at a
// given place whose whole area can be dragged, offering the given paths as text/uri-list (file
// addresses, each path escaped as a file manager escapes it) and nothing else. It prints "ready"
// once its window is on the screen, "get TARGET" when a drop asks for its data and "end" or
// "failed REASON" when a drag ends.
// Usage: drag_source LEFT TOP PATH...
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_uris;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  gchar* target = gdk_atom_name(gtk_selection_data_get_target(data));
  say(std::string("get ") + target);
  g_free(target);
  std::vector<gchar*> uris;
  for (auto& uri : g_uris) uris.push_back(uri.data());
  uris.push_back(nullptr);
  gtk_selection_data_set_uris(data, uris.data());
}

void on_drag_end(GtkWidget*, GdkDragContext*, gpointer) { say("end"); }

gboolean on_drag_failed(GtkWidget*, GdkDragContext*, GtkDragResult result, gpointer) {
  say("failed " + std::to_string(static_cast<int>(result)));
  return TRUE;  // no animation back to the source
}

gboolean on_mapped(GtkWidget*, GdkEvent*, gpointer) {
  say("ready");
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: drag_source LEFT TOP PATH...\n");
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
    if (!uri) return 2;
    g_uris.emplace_back(uri);
    g_free(uri);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 80);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("Drag me"));
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_data_get), nullptr);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_drag_end), nullptr);
  g_signal_connect(box, "drag-failed", G_CALLBACK(on_drag_failed), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
