// The book's icon as the viewer stub carries it (core/compiler/stub_icon.h), turned into the window
// icons the desktop picks from.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillet::shell {

// The slot's picture as an RGBA pixbuf of its own size; nullptr when the slot is short or its
// size is not 1 to kStubIconSide pixels a side. Transfer full.
GdkPixbuf* DecodeStubIcon(const uint8_t* slot, size_t size);

// The sizes the window offers its icon at (the desktop's common icon sizes up to the picture's
// own, and the picture's own), largest first.
std::vector<int> WindowIconSizes(int picture_side);

// Sets the picture as the window's icon at every size of WindowIconSizes, each scaled from the
// picture with a high-quality filter, so the window list, the task switcher and the dock each find
// a sharp one.
void SetWindowIcon(GtkWindow* window, GdkPixbuf* picture);

}  // namespace quillet::shell
