// The main pane's context menu as the book configures it.
#include "core/viewer/context_menu_model.h"

#include <utility>

namespace quillet::viewer {

// Builds the menu from a fixed table of groups, whose order is the order on screen, keeping the
// items the book flags as shown. BuiltInCaption supplies a text only where the configured caption
// is empty. CommandAskedOfDocument works apart from the building and sorts commands by who decides
// their state.
std::vector<MenuEntry> BuildContextMenu(const config::ContextMenuConfig& config) {
  std::vector<MenuEntry> out;
  if (!config.enabled) return out;
  using Item = std::pair<MenuCommand, const config::MenuItemConfig*>;
  const std::vector<std::vector<Item>> groups = {
      {{MenuCommand::Cut, &config.cut},
       {MenuCommand::Copy, &config.copy},
       {MenuCommand::Paste, &config.paste},
       {MenuCommand::SelectAll, &config.select_all}},
      {{MenuCommand::Find, &config.find}},
      {{MenuCommand::Print, &config.print}},
      {{MenuCommand::Homepage, &config.homepage},
       {MenuCommand::Contact, &config.contact},
       {MenuCommand::Quillet, &config.quillet}},
  };
  for (const auto& group : groups) {
    std::vector<MenuEntry> shown;
    for (const auto& [command, item] : group)
      if (item->shown)
        shown.push_back({false, command, item->caption.empty() ? BuiltInCaption(command) : item->caption});
    if (shown.empty()) continue;
    // Placing the separator before a group, once something already stands above it, avoids
    // leading, trailing and doubled ones: Copy and Print without Find give Copy, separator, Print.
    if (!out.empty()) out.push_back({true, MenuCommand::Cut, ""});
    out.insert(out.end(), shown.begin(), shown.end());
  }
  return out;
}

std::string BuiltInCaption(MenuCommand command) {
  switch (command) {
    case MenuCommand::Cut: return "Cut";
    case MenuCommand::Copy: return "Copy";
    case MenuCommand::Paste: return "Paste";
    case MenuCommand::SelectAll: return "Select All";
    case MenuCommand::Find: return "Find on this page";
    case MenuCommand::Print: return "Print";
    case MenuCommand::Homepage: return "Author Homepage";
    case MenuCommand::Contact: return "Contact Author";
    case MenuCommand::Quillet: return "eBook Quillet";
  }
  // Reached only by a value that is none of the enumerators.
  return {};
}

bool CommandAskedOfDocument(MenuCommand command) {
  switch (command) {
    case MenuCommand::Cut:
    case MenuCommand::Copy:
    case MenuCommand::Paste:
    case MenuCommand::SelectAll:
    case MenuCommand::Print: return true;
    // A command added to the enum counts as always enabled until it gets a case above.
    default: return false;
  }
}

}  // namespace quillet::viewer
