// PresentWindow: bringing a window to the front for something the user did elsewhere.
#include "gtk/shell/present_window.h"

#include <gdk/gdkx.h>

namespace quillet::shell {

// The user's action has its time stamp in the startup id, when a launcher gave it one. Without
// it, the display's current time stands for it: the time of this window's own last input is
// older than whatever the user did since, and the window system would refuse the focus for it.
void PresentForUser(GtkWindow* window, const std::string& startup_id) {
  if (!startup_id.empty()) {
    gtk_window_set_startup_id(window, startup_id.c_str());
    return;
  }
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  const bool x11 = gdk_window && GDK_IS_X11_WINDOW(gdk_window);
  const guint32 now = x11 ? gdk_x11_get_server_time(gdk_window) : GDK_CURRENT_TIME;
  gtk_window_present_with_time(window, now);
}

}  // namespace quillet::shell
