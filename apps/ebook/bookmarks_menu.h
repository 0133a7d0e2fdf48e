// BookmarksMenu: the control bar's bookmarks menu, a desktop menu that the keyboard drives (the
// arrows, Enter, Escape) and that follows the desktop's theme, light or dark.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "core/objects/control_bar_object.h"

namespace quillet::ebook {

class BookmarksMenu {
 public:
  BookmarksMenu() = default;
  ~BookmarksMenu();
  BookmarksMenu(const BookmarksMenu&) = delete;
  BookmarksMenu& operator=(const BookmarksMenu&) = delete;

  // Replaces any menu shown before with one for `model` and pops it up below `anchor`, a
  // rectangle of `pane` in its own pixels, its first item selected. `chosen` hears the item the
  // reader activates; when it fails, a message box over the window says why.
  void Show(GtkWidget* pane, const objects::MenuAnchor& anchor, objects::BookmarksMenuModel model,
            std::function<Status(objects::BookmarkChoice)> chosen);

 private:
  void Drop();

  GtkWidget* m_menu = nullptr;  // own reference
};

}  // namespace quillet::ebook
