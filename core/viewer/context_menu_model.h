// The main pane's context menu as the book configures it: which items show, with which captions,
// and where separators stand.
#pragma once

#include <string>
#include <vector>

#include "core/config/book_config.h"

namespace quillet::viewer {

enum class MenuCommand { Cut, Copy, Paste, SelectAll, Find, Print, Homepage, Contact, Quillet };

struct MenuEntry {
  bool separator = false;
  MenuCommand command = MenuCommand::Cut;  // for items only
  std::string caption;                     // for items only

  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The entries to show, top to bottom. Empty when the pane gets no menu: the menu is switched off,
// or no item is flagged. Items form four groups (Cut, Copy, Paste, Select All | Find | Print |
// Homepage, Contact, Quillet); a separator follows a group only when that group shows an item
// and a later group does too. An item whose caption is empty gets its built-in caption.
std::vector<MenuEntry> BuildContextMenu(const config::ContextMenuConfig& config);

std::string BuiltInCaption(MenuCommand command);

// Commands whose state the document decides (enabled exactly when it allows them); the others
// are always enabled.
bool CommandAskedOfDocument(MenuCommand command);

}  // namespace quillet::viewer
