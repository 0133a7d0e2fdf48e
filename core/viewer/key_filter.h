// Which key presses a pane keeps from its page (the book's Ctrl/Alt switches, Ctrl+N and F5), and
// which one opens the main pane's find bar.
#pragma once

#include "core/viewer/navigation_rules.h"

namespace quillet::viewer {

// The keys the filter tells apart; every other key is Other.
enum class KeyName { Other, N, F, F5 };

struct KeyPress {
  KeyName key = KeyName::Other;
  bool ctrl = false;
  bool alt = false;
};

struct KeySettings {
  bool disable_ctrl_keys = false;  // Brsr-DisableCtrlKeys, main pane only
  bool disable_alt_keys = false;   // Brsr-DisableAltKeys, main pane only
};

// True when the press must not reach the page or the engine. Ctrl+N (a new window) and F5 (a
// reload) are stopped in every pane; the main pane also stops every Ctrl or Alt combination when
// the book switches them off.
bool StopsKey(Pane pane, const KeyPress& press, const KeySettings& settings);

// True when the press is the find shortcut: Ctrl+F (without Alt) in the main pane, unless the
// book switched off the keys that would carry it. The page sees the press first and may keep it.
bool OpensFindBar(Pane pane, const KeyPress& press, const KeySettings& settings);

}  // namespace quillet::viewer
