// The small message a reader gets when the desktop has no program to open an outside address
// (a link, the Home or Contact button, the exit address): it names the address and offers to
// copy it, so the reader can open it elsewhere.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace quillet::ebook {

// Shows the message over `parent` (may be null) without waiting for it; "Copy Address", the
// default button, puts the address on the clipboard. `title` is the window title (the book's name).
void ShowUnopenedAddress(GtkWindow* parent, const std::string& title, const std::string& address);

}  // namespace quillet::ebook
