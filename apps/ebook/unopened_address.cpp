// The message for an address no program on the desktop opens.
#include "apps/ebook/unopened_address.h"

#include "gtk/base/callback_guard.h"

namespace quillet::ebook {
namespace {

// GTK's own response ids are negative, so a positive one cannot be mistaken for Close or for the
// window being closed.
constexpr int kCopyResponse = 1;

// Owned by the signal connection: the message outlives the call that shows it, so the handler
// needs its own copy of the address.
struct Shown {
  std::string address;
};

void on_response(GtkDialog* dialog, int response, gpointer data) {
  gtkutil::guarded_void("unopened address", [&] {
    if (response == kCopyResponse) {
      const std::string& address = static_cast<Shown*>(data)->address;
      GtkClipboard* clipboard = gtk_widget_get_clipboard(GTK_WIDGET(dialog), GDK_SELECTION_CLIPBOARD);
      gtk_clipboard_set_text(clipboard, address.c_str(), static_cast<gint>(address.size()));
      // The clipboard's content stays after the window goes, for a desktop that keeps it.
      gtk_clipboard_store(clipboard);
    }
    // Every response ends the message, copied or not; destroying it also drops the handler and
    // with it the Shown.
    gtk_widget_destroy(GTK_WIDGET(dialog));
  });
}

}  // namespace

void ShowUnopenedAddress(GtkWindow* parent, const std::string& title, const std::string& address) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE,
                                             "No program on this computer opens this address.");
  // The address goes in as an argument, not as the format: the "%20" in "a%20b" would otherwise be
  // read as a conversion.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", address.c_str());
  // The address can be selected by hand as well.
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GList* labels = gtk_container_get_children(GTK_CONTAINER(area));
  // The secondary text is the area's last label, below the primary one.
  if (GList* last = g_list_last(labels); last && GTK_IS_LABEL(last->data))
    gtk_label_set_selectable(GTK_LABEL(last->data), TRUE);
  // Frees only the list; the labels still belong to the area.
  g_list_free(labels);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Close", GTK_RESPONSE_CLOSE, "_Copy Address", kCopyResponse, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kCopyResponse);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_response), new Shown{address},
      [](gpointer data, GClosure*) { delete static_cast<Shown*>(data); }, GConnectFlags(0));
  gtk_widget_show(dialog);
}

}  // namespace quillet::ebook
