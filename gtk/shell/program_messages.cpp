// The messages of a program whose sealed container is missing or damaged.
#include "gtk/shell/program_messages.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace quillet::shell {

void ShowContainerMessage(ContainerProblem problem) {
  const char* text = problem == ContainerProblem::Damaged ? kCorruptMessage : kStubMessage;
  std::fprintf(stderr, "%s\n", text);
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), kProductTitle);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

}  // namespace quillet::shell
