// Printing a pane's page through the desktop's print dialog.
#include "gtk/page/print_page.h"

#include "gtk/base/callback_guard.h"

namespace quillet::page {
namespace {

// How long the title watch looks for the dialog the engine opens.
constexpr guint kTitleWatchMs = 50;
constexpr int kTitleWatchTries = 100;

struct TitleWatch {
  GtkWindow* parent;  // may be null
  std::string title;
  int tries = 0;
};

// The engine makes its print dialog itself and runs it in a nested main loop; a short watch from
// that loop finds it among the toplevels and gives it the title.
gboolean title_dialog(gpointer data) {
  auto* watch = static_cast<TitleWatch*>(data);
  return gtkutil::guarded(
      "print title",
      [&]() -> gboolean {
        // The dialog's header is not on our include path; its type is known by name once it exists.
        GType dialog_type = g_type_from_name("GtkPrintUnixDialog");
        GList* windows = gtk_window_list_toplevels();
        bool found = false;
        for (GList* l = windows; l; l = l->next) {
          GtkWindow* window = GTK_WINDOW(l->data);
          if (!dialog_type || !g_type_is_a(G_OBJECT_TYPE(window), dialog_type)) continue;
          if (watch->parent && gtk_window_get_transient_for(window) != watch->parent) continue;
          gtk_window_set_title(window, watch->title.c_str());
          found = true;
        }
        g_list_free(windows);
        return found || ++watch->tries >= kTitleWatchTries ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      G_SOURCE_REMOVE);
}

}  // namespace

void PrintPage(WebKitWebView* view, const PrintSetup& setup, WebKitPrintOperation* operation) {
  operation = operation ? WEBKIT_PRINT_OPERATION(g_object_ref(operation)) : webkit_print_operation_new(view);
  GtkPageSetup* page = gtk_page_setup_new();
  gtk_page_setup_set_orientation(page,
                                 setup.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(page, setup.margin_inch, GTK_UNIT_INCH);
  gtk_page_setup_set_bottom_margin(page, setup.margin_inch, GTK_UNIT_INCH);
  gtk_page_setup_set_left_margin(page, setup.margin_inch, GTK_UNIT_INCH);
  gtk_page_setup_set_right_margin(page, setup.margin_inch, GTK_UNIT_INCH);
  webkit_print_operation_set_page_setup(operation, page);
  g_object_unref(page);

  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  if (!setup.dialog_title.empty()) {
    g_timeout_add_full(G_PRIORITY_DEFAULT, kTitleWatchMs, &title_dialog, new TitleWatch{parent, setup.dialog_title},
                       [](gpointer data) { delete static_cast<TitleWatch*>(data); });
  }
  webkit_print_operation_run_dialog(operation, parent);
  g_object_unref(operation);
}

void RoutePagePrints(WebKitWebView* view, const PrintSetup& setup) {
  g_signal_connect_data(
      view, "print", G_CALLBACK(+[](WebKitWebView* v, WebKitPrintOperation* operation, gpointer data) -> gboolean {
        return gtkutil::guarded(
            "print",
            [&]() -> gboolean {
              PrintPage(v, *static_cast<PrintSetup*>(data), operation);
              return TRUE;
            },
            FALSE);
      }),
      new PrintSetup(setup), [](gpointer data, GClosure*) { delete static_cast<PrintSetup*>(data); }, GConnectFlags(0));
}

}  // namespace quillet::page
