// A pane's own context menu.
#include "gtk/page/pane_menu.h"

#include <memory>
#include <utility>

#include "gtk/base/callback_guard.h"

namespace quillet::page {
namespace {

// How long the menu waits for the engine's command states.
constexpr guint kStateWaitMs = 300;

// State shared by the timeout and the command queries, each holding a shared pointer, so an answer
// that comes after the menu has opened still finds it alive. `enabled` runs parallel to `items`,
// and `unanswered` counts the queries still out.
struct PendingMenu {
  GtkWidget* view = nullptr;  // own reference
  std::vector<PaneMenuItem> items;
  std::vector<bool> enabled;
  int root_x = 0, root_y = 0;
  size_t unanswered = 0;
  bool shown = false;
  guint timeout = 0;
  std::function<void(int)> on_activate;
  std::function<void(const std::vector<ShownMenuItem>&)> on_shown;

  ~PendingMenu() { g_object_unref(view); }
};

// Each item owns a copy of the callback, because the menu stays open after the pending state may
// be gone. It is deleted when the item's signal handler is.
struct ActivateData {
  std::function<void(int)> on_activate;
  int id;
};

// Reached from the last answer, from the timeout, or directly when nothing has to be asked; the
// `shown` flag lets only the first of them build a menu.
void popup(const std::shared_ptr<PendingMenu>& pending) {
  if (pending->shown) return;
  pending->shown = true;
  // Removing the source also releases its share of the pending state. When the timeout itself
  // calls, it has already set the id to 0, so it does not remove the source that is running.
  if (pending->timeout) g_source_remove(pending->timeout);
  pending->timeout = 0;
  GdkWindow* window = gtk_widget_get_window(pending->view);
  // The view may have lost its window while the answers were awaited; then no menu appears and
  // on_shown is not called.
  if (!window || gtk_widget_in_destruction(pending->view)) return;

  GtkWidget* menu = gtk_menu_new();
  std::vector<ShownMenuItem> shown;
  for (size_t i = 0; i < pending->items.size(); ++i) {
    const PaneMenuItem& item = pending->items[i];
    GtkWidget* widget =
        item.separator ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(item.label.c_str());
    bool enabled = item.separator || pending->enabled[i];
    gtk_widget_set_sensitive(widget, enabled);
    if (!item.separator) {
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
            auto* d = static_cast<ActivateData*>(data);
            gtkutil::guarded_void("context menu", [&] { d->on_activate(d->id); });
          }),
          new ActivateData{pending->on_activate, item.id},
          [](gpointer data, GClosure*) { delete static_cast<ActivateData*>(data); }, GConnectFlags(0));
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    shown.push_back({item.separator, item.label, enabled});
  }
  gtk_widget_show_all(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), pending->view, nullptr);
  // The menu goes once it is closed; items are activated before that.
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                     // GTK closes the menu before it activates the chosen item, so destroying it
                     // right here would take the item away before its handler ran. The idle
                     // callback comes after that.
                     g_idle_add(
                         [](gpointer data) -> gboolean {
                           gtk_widget_destroy(GTK_WIDGET(data));
                           return G_SOURCE_REMOVE;
                         },
                         shell);
                   }),
                   nullptr);
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(window, &origin_x, &origin_y);
  // The popup call wants coordinates relative to the window: a click at screen x 500 in a window
  // starting at 120 gives 380.
  GdkRectangle at{pending->root_x - origin_x, pending->root_y - origin_y, 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(menu), window, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  if (pending->on_shown) pending->on_shown(shown);
}

}  // namespace

void ShowPaneMenu(pane::BrowserPane& pane, std::vector<PaneMenuItem> items, int root_x, int root_y,
                  std::function<void(int id)> on_activate,
                  std::function<void(const std::vector<ShownMenuItem>&)> on_shown) {
  auto pending = std::make_shared<PendingMenu>();
  pending->view = GTK_WIDGET(g_object_ref(pane.view()));
  pending->items = std::move(items);
  pending->enabled.assign(pending->items.size(), true);
  pending->root_x = root_x;
  pending->root_y = root_y;
  pending->on_activate = std::move(on_activate);
  pending->on_shown = std::move(on_shown);
  bool has_document = !pane.location().empty();
  // All queries are counted before the first is sent. Otherwise an answer given at once could
  // bring the count to 0 and open the menu with later items not yet asked about. Without a
  // document nothing is counted, so these items stay disabled and the menu opens immediately.
  for (size_t i = 0; i < pending->items.size(); ++i) {
    if (!pending->items[i].state_of) continue;
    pending->enabled[i] = false;
    if (has_document) ++pending->unanswered;
  }
  if (pending->unanswered == 0) {
    popup(pending);
    return;
  }
  // The timeout holds its own share of the menu, released when the source goes.
  pending->timeout = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kStateWaitMs,
      [](gpointer data) -> gboolean {
        auto& menu = *static_cast<std::shared_ptr<PendingMenu>*>(data);
        menu->timeout = 0;
        gtkutil::guarded_void("context menu", [&] { popup(menu); });
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<PendingMenu>(pending),
      [](gpointer data) { delete static_cast<std::shared_ptr<PendingMenu>*>(data); });
  for (size_t i = 0; i < pending->items.size(); ++i) {
    if (!pending->items[i].state_of) continue;
    pane.query_command(*pending->items[i].state_of, [pending, i](bool allowed) {
      // An answer after the timeout is ignored, as the menu is already built. Otherwise, with
      // three queries, the count goes from 3 to 0 and the third answer opens the menu.
      if (pending->shown) return;
      pending->enabled[i] = allowed;
      if (--pending->unanswered == 0) popup(pending);
    });
  }
}

void PopUpBelow(GtkWidget* menu, GtkWidget* pane, GdkRectangle anchor) {
  gtk_widget_show_all(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), pane, nullptr);
  // The rectangle in the toplevel's window, whether or not the pane has a window of its own.
  GtkWidget* toplevel = gtk_widget_get_toplevel(pane);
  // Starts from the untranslated position, which remains if the translation fails.
  int x = anchor.x, y = anchor.y;
  gtk_widget_translate_coordinates(pane, toplevel, anchor.x, anchor.y, &x, &y);
  GdkRectangle rect{x, y, anchor.width, anchor.height};
  // The menu's top left corner meets the anchor's bottom left: an anchor at y 10 with height 30
  // puts the menu's top at 40.
  gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(toplevel), &rect, GDK_GRAVITY_SOUTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, nullptr);
  gtk_menu_shell_select_first(GTK_MENU_SHELL(menu), TRUE);
}

}  // namespace quillet::page
