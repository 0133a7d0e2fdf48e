// Which frame buttons and functions a window offers, told to the window manager.
#pragma once

#include <gtk/gtk.h>

namespace quillet::shell {

struct WindowStyle {
  bool minimize = true;
  bool maximize = true;
  bool resizable = true;
};

// Sets, once the window is realized, its frame decorations and allowed functions (the Motif
// window-manager hints, which window managers on X11 honour): no minimize button without
// `minimize`, no maximize button without `maximize`, no sizing border or resize function without
// `resizable`. A fixed size itself is the caller's size hints (equal minimum and maximum). Call
// before the window is shown.
void ApplyWindowStyle(GtkWindow* window, WindowStyle style);

}  // namespace quillet::shell
