// PresentWindow: bringing a window to the front for something the user did elsewhere.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace quillet::shell {

// Brings the window to the front and gives it the focus for an action the user took in another
// program, such as a second start of this one: `startup_id` is that program's
// startup-notification id, or empty when it had none.
void PresentForUser(GtkWindow* window, const std::string& startup_id);

}  // namespace quillet::shell
