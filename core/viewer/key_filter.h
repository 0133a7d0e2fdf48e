// Which key presses a pane keeps from its page (the book's Ctrl/Alt switches, Ctrl+N and F5), and
// which ones are the reader's commands in the main pane (find, zoom, history, print).
#pragma once

#include <optional>

#include "core/viewer/navigation_rules.h"

namespace quillet::viewer {

// The keys the filter tells apart; every other key is Other.
enum class KeyName { Other, N, F, F5, P, Plus, Minus, Zero, Left, Right };

struct KeyPress {
  KeyName key = KeyName::Other;
  bool ctrl = false;
  bool alt = false;
};

struct KeySettings {
  bool disable_ctrl_keys = false;  // Brsr-DisableCtrlKeys, main pane only
  bool disable_alt_keys = false;   // Brsr-DisableAltKeys, main pane only
  bool disable_print = false;      // Brsr-DisablePrint: the print shortcut does nothing
};

// What the reader's shortcuts in the main pane ask for.
enum class ReaderCommand { Find, ZoomIn, ZoomOut, ZoomReset, Back, Forward, Print };

// True when the press must not reach the page or the engine. Ctrl+N (a new window) and F5 (a
// reload) are stopped in every pane; the main pane also stops every Ctrl or Alt combination when
// the book switches them off.
bool StopsKey(Pane pane, const KeyPress& press, const KeySettings& settings);

// True when the press is the find shortcut: Ctrl+F (without Alt) in the main pane, unless the
// book switched off the keys that would carry it. The page sees the press first and may keep it.
bool OpensFindBar(Pane pane, const KeyPress& press, const KeySettings& settings);

// The reader's command a press in the main pane gives: Ctrl+F finds, Ctrl with plus, minus or 0
// zooms, Ctrl+P prints (unless the book prints no body), Alt with Left or Right steps through the
// history. None in the other panes, for a press the filter stops, or with other modifiers held
// too. The page sees the press first and may keep it.
std::optional<ReaderCommand> ReaderKeyCommand(Pane pane, const KeyPress& press, const KeySettings& settings);

// Ctrl with the wheel zooms the main pane, unless the book switched Ctrl keys off.
bool WheelZooms(Pane pane, bool ctrl, const KeySettings& settings);

}  // namespace quillet::viewer
