// Script dialogs (alert, confirm, prompt, leave-page) of a pane shown as GTK dialogs of our own,
// titled with the program's caption instead of the page's address.
#include "gtk/shell/script_dialogs.h"

#include <memory>
#include <utility>

#include "gtk/base/callback_guard.h"

namespace quillet::shell {
namespace {

using Title = std::function<std::string()>;

// One open dialog: the engine's dialog is answered and released when the GTK dialog responds.
struct OpenDialog {
  WebKitScriptDialog* script;  // own reference
  GtkWidget* entry;            // prompt only
};

// Takes ownership of the OpenDialog, so it must run once per dialog; destroying the widget at the
// end rules out a second response. Cancel, Escape and the window's close button all count as "no".
void on_response(GtkDialog* widget, gint response, gpointer data) {
  std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
  gtkutil::guarded_void("script dialog answer", [&] {
    bool yes = response == GTK_RESPONSE_OK || response == GTK_RESPONSE_ACCEPT;
    switch (webkit_script_dialog_get_dialog_type(open->script)) {
      case WEBKIT_SCRIPT_DIALOG_ALERT: break;
      case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(open->script, yes);
        break;
      case WEBKIT_SCRIPT_DIALOG_PROMPT:
        // Without a yes no text is set, which keeps a cancelled prompt apart from an empty answer.
        // The entry still owns the text here, so this has to come before the widget is destroyed.
        if (yes) webkit_script_dialog_prompt_set_text(open->script, gtk_entry_get_text(GTK_ENTRY(open->entry)));
        break;
    }
    webkit_script_dialog_close(open->script);
  });
  // Outside the guard, so the reference and the widget are released even if answering threw.
  webkit_script_dialog_unref(open->script);
  gtk_widget_destroy(GTK_WIDGET(widget));
}

// Builds and shows the GTK dialog, then returns without waiting; on_response gives the answer
// later. `data` is the Title owned by the signal connection.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* script, gpointer data) {
  const Title& title = *static_cast<Title*>(data);
  return gtkutil::guarded(
      "script dialog",
      [&]() -> gboolean {
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
        // A view that is in no window is its own toplevel, so the dialog then has no parent.
        GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
        WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script);
        bool question = type != WEBKIT_SCRIPT_DIALOG_ALERT;
        const char* message = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM
                                  ? "This page asks you to confirm that you want to leave."
                                  : webkit_script_dialog_get_message(script);
        // The message goes through "%s" because page text may hold percent signs.
        GtkWidget* dialog = gtk_message_dialog_new(
            parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
            question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s", message ? message : "");
        gtk_window_set_title(GTK_WINDOW(dialog), title().c_str());
        if (question) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(dialog), type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ? "_Leave" : "_OK",
                              GTK_RESPONSE_OK);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        // WebKit's dialog has to outlive this handler, and the reference taken here also keeps the
        // page waiting until on_response closes it.
        auto* open = new OpenDialog{webkit_script_dialog_ref(script), nullptr};
        if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
          open->entry = gtk_entry_new();
          const char* text = webkit_script_dialog_prompt_get_default_text(script);
          gtk_entry_set_text(GTK_ENTRY(open->entry), text ? text : "");
          // Enter in the entry triggers the default response, set to OK above.
          gtk_entry_set_activates_default(GTK_ENTRY(open->entry), TRUE);
          GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
          gtk_box_pack_end(GTK_BOX(area), open->entry, FALSE, FALSE, 0);
          gtk_widget_show(open->entry);
        }
        g_signal_connect(dialog, "response", G_CALLBACK(&on_response), open);
        gtk_widget_show(dialog);
        // TRUE tells WebKit the dialog is handled, so it does not show its own.
        return TRUE;
      },
      FALSE);
}

}  // namespace

// The title function is moved to the heap and deleted by GLib along with the handler, at the
// latest when the view goes.
void ShowScriptDialogsTitled(WebKitWebView* view, std::function<std::string()> title) {
  g_signal_connect_data(
      view, "script-dialog", G_CALLBACK(&on_script_dialog), new Title(std::move(title)),
      [](gpointer data, GClosure*) { delete static_cast<Title*>(data); }, GConnectFlags(0));
}

}  // namespace quillet::shell
