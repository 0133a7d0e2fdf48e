// BookmarksMenu: the bookmarks menu of the control bar.
#include "apps/ebook/bookmarks_menu.h"

#include <memory>
#include <string>
#include <utility>

#include "gtk/base/callback_guard.h"
#include "gtk/page/pane_menu.h"

namespace quillet::ebook {
namespace {

using objects::BookmarkChoice;
using ChosenFn = std::function<Status(BookmarkChoice)>;

// Builds a GTK menu from a bookmarks model and reports the reader's pick through a callback. Each
// item that can be picked owns a small heap record with its choice and a share of the callback, so
// picks still work after the call that built the menu has returned. An activated item runs the
// callback, and a failed result opens a warning box. One menu is held at a time: showing another
// destroys the earlier one, as does the destructor.
struct ItemAction {
  std::shared_ptr<ChosenFn> chosen;
  BookmarkChoice choice;
  GtkWidget* pane;  // the control-bar pane the menu belongs to
};

// A choice that could not be carried out (the registry refused the write) is never silent.
void report(GtkWidget* pane, const Error& error) {
  GtkWidget* top = gtk_widget_get_toplevel(pane);
  // The top of the widget tree is a window only while the pane is placed in one, so it is checked
  // before use as parent. The box doesn't block; its response signal destroys it.
  GtkWidget* box =
      gtk_message_dialog_new(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
                             GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", "The bookmark could not be changed");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", error.describe().c_str());
  g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(box);
}

void on_item_activate(GtkMenuItem*, gpointer data) {
  gtkutil::guarded_void("bookmarks menu", [&] {
    auto* action = static_cast<ItemAction*>(data);
    if (Status done = (*action->chosen)(action->choice); !done) report(action->pane, done.error());
  });
}

// GTK calls this when the signal's closure is released, so the record lives as long as the
// connection needs it.
void free_action(gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }

GtkWidget* add_item(GtkWidget* menu, const std::string& label, const std::shared_ptr<ChosenFn>& chosen,
                    BookmarkChoice choice, GtkWidget* pane) {
  GtkWidget* item = gtk_menu_item_new_with_label(label.c_str());
  // Page titles are shown as they are, never read as mnemonics or markup.
  gtk_label_set_use_underline(GTK_LABEL(gtk_bin_get_child(GTK_BIN(item))), FALSE);
  gtk_label_set_max_width_chars(GTK_LABEL(gtk_bin_get_child(GTK_BIN(item))), 60);
  gtk_label_set_ellipsize(GTK_LABEL(gtk_bin_get_child(GTK_BIN(item))), PANGO_ELLIPSIZE_END);
  g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate), new ItemAction{chosen, choice, pane},
                        free_action, GConnectFlags(0));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

void add_note(GtkWidget* menu, const std::string& text) {
  GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
  // An insensitive item can't be activated, so a note needs no action record.
  gtk_widget_set_sensitive(item, FALSE);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
}

std::string item_label(const objects::Bookmark& b) { return b.title.empty() ? b.location : b.title; }

}  // namespace

BookmarksMenu::~BookmarksMenu() { Drop(); }

void BookmarksMenu::Drop() {
  if (!m_menu) return;
  // Destroying makes GTK drop its references and the items; our own reference keeps the pointer
  // valid until the unref. Clearing it makes a repeated Drop harmless.
  gtk_widget_destroy(m_menu);
  g_object_unref(m_menu);
  m_menu = nullptr;
}

void BookmarksMenu::Show(GtkWidget* pane, const objects::MenuAnchor& anchor, objects::BookmarksMenuModel model,
                         std::function<Status(BookmarkChoice)> chosen) {
  Drop();
  auto shared = std::make_shared<ChosenFn>(std::move(chosen));
  GtkWidget* menu = gtk_menu_new();
  // A new menu has a floating reference. Sinking it gives this class the ownership that Drop later
  // gives up.
  m_menu = GTK_WIDGET(g_object_ref_sink(menu));
  using Kind = BookmarkChoice::Kind;
  if (model.shown_index) {
    // The index is 0 whatever shown_index holds; the kind alone marks the shown page.
    add_item(menu, "Remove This Page’s Bookmark", shared, {Kind::RemoveShown, 0}, pane);
  } else {
    GtkWidget* add = add_item(menu, "Bookmark This Page", shared, {Kind::AddShown, 0}, pane);
    // A refusal text greys the item out, and the note below it tells the reader why.
    gtk_widget_set_sensitive(add, model.add_refusal.empty());
    if (!model.add_refusal.empty()) add_note(menu, model.add_refusal);
  }
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  if (model.bookmarks.empty()) add_note(menu, "No bookmarks yet");
  // The index is the place in model.bookmarks, so the third entry sends Open with 2. The callback
  // must read it against a list in the same order.
  for (size_t i = 0; i < model.bookmarks.size(); ++i)
    add_item(menu, item_label(model.bookmarks[i]), shared, {Kind::Open, static_cast<int32_t>(i)}, pane);
  if (!model.bookmarks.empty()) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
    GtkWidget* remove = gtk_menu_item_new_with_label("Remove a Bookmark");
    GtkWidget* removals = gtk_menu_new();
    // The submenu repeats the same order and labels with the Remove kind, so an index means the
    // same bookmark in both lists.
    for (size_t i = 0; i < model.bookmarks.size(); ++i)
      add_item(removals, item_label(model.bookmarks[i]), shared, {Kind::Remove, static_cast<int32_t>(i)}, pane);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(remove), removals);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), remove);
  }
  page::PopUpBelow(menu, pane, GdkRectangle{anchor.left, anchor.top, anchor.width, anchor.height});
}

}  // namespace quillet::ebook
