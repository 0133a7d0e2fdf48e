// A pane's own context menu: items and separators, with the states of document commands asked of
// the engine just before the menu opens.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gtk/pane/browser_pane.h"

namespace quillet::page {

struct PaneMenuItem {
  bool separator = false;
  int id = 0;
  std::string label;
  // When set, the item is enabled exactly when the document allows this command now; without a
  // document it is disabled.
  std::optional<pane::DocCommand> state_of;
};

struct ShownMenuItem {
  bool separator = false;
  std::string label;
  bool enabled = true;
};

// Asks the states, then pops the menu up at the screen point. An engine that does not answer
// within a short while (a page busy in a script) leaves its items disabled. `on_shown` (optional)
// learns what was shown; `on_activate` gets the id of the chosen item.
void ShowPaneMenu(pane::BrowserPane& pane, std::vector<PaneMenuItem> items, int root_x, int root_y,
                  std::function<void(int id)> on_activate,
                  std::function<void(const std::vector<ShownMenuItem>&)> on_shown = {});

// Shows `menu` (attached to `pane`) below `anchor`, a rectangle of `pane` in its own pixels, with
// the keyboard on its first item, as a menu opened from a bar button by a key or a click.
void PopUpBelow(GtkWidget* menu, GtkWidget* pane, GdkRectangle anchor);

}  // namespace quillet::page
