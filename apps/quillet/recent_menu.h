// RecentMenu: the control bar's menu of recent projects, a desktop menu that the keyboard drives
// (the arrows, Enter, Escape).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace quillet::compiler_app {

class RecentMenu {
 public:
  RecentMenu() = default;
  ~RecentMenu();
  RecentMenu(const RecentMenu&) = delete;
  RecentMenu& operator=(const RecentMenu&) = delete;

  // Replaces any menu shown before with one item per project file (its name, then its folder;
  // a greyed "No Recent Projects" for none) and pops it up below `anchor`, a rectangle of `pane` in its own pixels, its
  // first item selected. `chosen` hears the path of the item activated.
  void Show(GtkWidget* pane, GdkRectangle anchor, const std::vector<std::string>& paths,
            std::function<void(const std::string&)> chosen);

 private:
  void Drop();

  GtkWidget* m_menu = nullptr;  // own reference
};

}  // namespace quillet::compiler_app
