// The baseline of the navigation benchmark: one window with one bare WebKitWebView (its web
// process sandboxed, as the book's is) that loads book pages by address, one after the other,
// from the book's own archive through the same quillet scheme the viewer registers. For every
// address after the first it prints the time from the load request to the view's load-finished,
// on the monotonic clock, as "load MS URL".
// Usage: bare_nav_bench BOOK SETTLE_MS START_URL URL...   (SETTLE_MS: pause after each load)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/archive/book.h"
#include "gtk/protocol/archive_scheme.h"

namespace {

struct Run {
  WebKitWebView* view = nullptr;
  std::vector<std::string> urls;
  size_t next = 0;
  gint64 requested = 0;
  guint settle_ms = 0;
  int status = 0;
};

void load_next(Run& run) {
  if (run.next == run.urls.size()) {
    gtk_main_quit();
    return;
  }
  run.requested = g_get_monotonic_time();
  webkit_web_view_load_uri(run.view, run.urls[run.next].c_str());
}

gboolean on_settled(gpointer data) {
  load_next(*static_cast<Run*>(data));
  return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& run = *static_cast<Run*>(data);
  if (event != WEBKIT_LOAD_FINISHED || run.status != 0) return;
  gint64 finished = g_get_monotonic_time();
  if (run.next > 0) std::printf("load %.3f %s\n", (finished - run.requested) / 1000.0, webkit_web_view_get_uri(view));
  std::fflush(stdout);
  ++run.next;
  g_timeout_add(run.settle_ms, on_settled, &run);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  std::fprintf(stderr, "cannot load %s: %s\n", uri, error->message);
  static_cast<Run*>(data)->status = 1;
  gtk_main_quit();
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillet;
  gtk_init(&argc, &argv);
  if (argc < 5) return std::fprintf(stderr, "usage: bare_nav_bench BOOK SETTLE_MS START_URL URL...\n"), 2;
  auto book = archive::OpenBook(argv[1]);
  if (!book || book->state == archive::BookState::NoContainer || book->state == archive::BookState::DamagedContainer)
    return std::fprintf(stderr, "no sealed book in %s\n", argv[1]), 1;
  if (!book->archive) return std::fprintf(stderr, "cannot open the book: %s\n", book->damage.describe().c_str()), 1;

  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  protocol::ArchiveSchemeRegistration scheme(context, protocol::ArchiveEntryLoader(*book->archive));
  Run run;
  run.settle_ms = static_cast<guint>(std::atoi(argv[2]));
  run.urls.assign(argv + 3, argv + argc);
  run.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(run.view));
  g_signal_connect(run.view, "load-changed", G_CALLBACK(on_load_changed), &run);
  g_signal_connect(run.view, "load-failed", G_CALLBACK(on_load_failed), &run);
  gtk_widget_show_all(window);
  load_next(run);
  gtk_main();
  gtk_widget_destroy(window);
  g_object_unref(context);
  return run.status;
}
