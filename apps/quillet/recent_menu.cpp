// RecentMenu: the menu of recent projects.
#include "apps/quillet/recent_menu.h"

#include <memory>
#include <utility>

#include "gtk/base/callback_guard.h"
#include "gtk/page/pane_menu.h"

namespace quillet::compiler_app {
namespace {

using ChosenFn = std::function<void(const std::string&)>;

// One is allocated per menu item and freed by the destroy notifier of that item's signal
// connection, so it lives as long as the handler. The items share one copy of the callback, but
// each keeps its own path.
struct ItemAction {
  std::shared_ptr<ChosenFn> chosen;
  std::string path;
};

// "harbour.qlb — /home/ada/books", with the home folder as "~".
std::string item_label(const std::string& path) {
  gchar* name = g_path_get_basename(path.c_str());
  gchar* folder = g_path_get_dirname(path.c_str());
  std::string where = folder;
  const std::string home = g_get_home_dir();
  // The prefix must end at a folder boundary. With the home /home/ada, "/home/ada/books" becomes
  // "~/books" and the home itself "~", while "/home/adam/books" stays whole.
  if (!home.empty() && home != "/" && where.rfind(home, 0) == 0 &&
      (where.size() == home.size() || where[home.size()] == '/'))
    where = "~" + where.substr(home.size());
  std::string label = std::string(name) + " \u2014 " + where;
  g_free(name);
  g_free(folder);
  return label;
}

}  // namespace

RecentMenu::~RecentMenu() { Drop(); }

// Destroying the menu also removes its items and with them their ItemActions. The unref then gives
// back the reference that Show took. Clearing the pointer lets Show and the destructor call this
// in any state.
void RecentMenu::Drop() {
  if (!m_menu) return;
  gtk_widget_destroy(m_menu);
  g_object_unref(m_menu);
  m_menu = nullptr;
}

void RecentMenu::Show(GtkWidget* pane, GdkRectangle anchor, const std::vector<std::string>& paths,
                      std::function<void(const std::string&)> chosen) {
  Drop();
  auto shared = std::make_shared<ChosenFn>(std::move(chosen));
  GtkWidget* menu = gtk_menu_new();
  // Turns the floating reference into one that m_menu owns, so the pointer stays valid after the
  // menu closes, until Drop.
  m_menu = GTK_WIDGET(g_object_ref_sink(menu));
  for (const std::string& path : paths) {
    GtkWidget* item = gtk_menu_item_new_with_label(item_label(path).c_str());
    GtkLabel* label = GTK_LABEL(gtk_bin_get_child(GTK_BIN(item)));
    // File names are shown as they are, never read as mnemonics.
    gtk_label_set_use_underline(label, FALSE);
    // Cutting the middle of a label over 70 characters keeps the file name at its start and the
    // innermost folder at its end. The tooltip holds the full path.
    gtk_label_set_max_width_chars(label, 70);
    gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_MIDDLE);
    gtk_widget_set_tooltip_text(item, path.c_str());
    g_signal_connect_data(
        item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
          auto* action = static_cast<ItemAction*>(data);
          gtkutil::guarded_void("recent projects menu", [&] { (*action->chosen)(action->path); });
        }),
        new ItemAction{shared, path}, [](gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); },
        GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  if (paths.empty()) {
    GtkWidget* none = gtk_menu_item_new_with_label("No Recent Projects");
    gtk_widget_set_sensitive(none, FALSE);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), none);
  }
  page::PopUpBelow(menu, pane, anchor);
}

}  // namespace quillet::compiler_app
