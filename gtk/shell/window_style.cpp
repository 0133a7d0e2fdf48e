// Which frame buttons and functions a window offers, told to the window manager.
#include "gtk/shell/window_style.h"

#include "gtk/base/callback_guard.h"

namespace quillet::shell {
namespace {

// Turns the three style flags into Motif function and decoration masks and gives them to GDK,
// which needs an existing GdkWindow for that. ApplyWindowStyle does so at once for a realized
// window; otherwise it packs the flags into the signal's data pointer and on_realize unpacks them,
// so there is nothing to allocate or free.
void set_hints(GdkWindow* window, WindowStyle style) {
  int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
  int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU;
  if (style.minimize) {
    functions |= GDK_FUNC_MINIMIZE;
    decorations |= GDK_DECOR_MINIMIZE;
  }
  if (style.maximize) {
    functions |= GDK_FUNC_MAXIMIZE;
    decorations |= GDK_DECOR_MAXIMIZE;
  }
  if (style.resizable) {
    functions |= GDK_FUNC_RESIZE;
    decorations |= GDK_DECOR_RESIZEH;
  }
  gdk_window_set_functions(window, static_cast<GdkWMFunction>(functions));
  gdk_window_set_decorations(window, static_cast<GdkWMDecoration>(decorations));
}

void on_realize(GtkWidget* widget, gpointer data) {
  gtkutil::guarded_void("window style", [&] {
    WindowStyle style{};
    guint bits = GPOINTER_TO_UINT(data);
    style.minimize = bits & 1;
    style.maximize = bits & 2;
    style.resizable = bits & 4;
    set_hints(gtk_widget_get_window(widget), style);
  });
}

}  // namespace

void ApplyWindowStyle(GtkWindow* window, WindowStyle style) {
  // Minimize and resizable without maximize give 1 | 4 = 5. on_realize must test the same bits.
  guint bits = (style.minimize ? 1u : 0u) | (style.maximize ? 2u : 0u) | (style.resizable ? 4u : 0u);
  if (GdkWindow* realized = gtk_widget_get_window(GTK_WIDGET(window))) {
    set_hints(realized, style);
    return;
  }
  g_signal_connect_after(window, "realize", G_CALLBACK(&on_realize), GUINT_TO_POINTER(bits));
}

}  // namespace quillet::shell
