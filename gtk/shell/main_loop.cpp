// RunMainLoop: a window program's main loop, ended politely by the session.
#include "gtk/shell/main_loop.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include "gtk/base/callback_guard.h"

namespace quillet::shell {

// Runs GTK's main loop with SIGTERM and SIGHUP turned into GLib sources, so `close` is called from
// the loop, where GTK calls are allowed, and not inside a signal handler.
void RunMainLoop(std::function<void()> close) {
  auto on_signal = +[](gpointer data) -> gboolean {
    gtkutil::guarded_void("close signal", [&] { (*static_cast<std::function<void()>*>(data))(); });
    return G_SOURCE_CONTINUE;
  };
  guint term = g_unix_signal_add(SIGTERM, on_signal, &close);
  guint hup = g_unix_signal_add(SIGHUP, on_signal, &close);
  gtk_main();
  // Both sources point at the local `close`, so they must go before it does.
  g_source_remove(term);
  g_source_remove(hup);
}

void PumpPendingEvents() {
  for (int i = 0; i < kMaxPumpedEvents && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

}  // namespace quillet::shell
