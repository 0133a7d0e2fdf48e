// Script texts the viewer runs in its panes' documents: the hooks that switch off dragging,
// selection, the clipboard and printing; the scroll restore; the page callbacks.
#pragma once

#include <string>
#include <string_view>

#include "core/viewer/navigation_rules.h"

namespace quillet::viewer {

// The ten hook statements, in this order.
enum class Hook { Drag, Select, Cut, BeforeCut, Copy, BeforeCopy, Paste, BeforePaste, BeforePrint, AfterPrint };
std::string_view HookStatement(Hook hook);

struct HookSettings {
  bool disable_dragging = false;
  bool disable_selection = false;
  bool disable_cut = false;
  bool disable_copy = false;
  bool disable_paste = false;
  bool disable_print = false;
};

// The hook statements a completed document of the pane gets, in table order, as one block: run
// together, a failing statement (a document without body) skips the ones after it. The main pane
// follows the book's switches; contents and control bar get all ten; the search pane keeps
// selection and the clipboard usable and gets the drag and print hooks only. Empty when none.
std::string HookBlock(Pane pane, const HookSettings& settings);

// Selection hook of the main pane, completed: a selection hook does not stop select-all from the
// keyboard, a style on the root element does. Empty when selection stays on.
std::string SelectionStyleScript(const HookSettings& settings);

// Scrolls the document to the offsets, when it has a body.
std::string ScrollRestoreScript(int x, int y);

// The path handed to the contents page: what follows "quillet://eBook/" (letter case ignored),
// at most 9999 characters, as the engine reports the address (escapes kept, as in the page's own
// location); empty for other addresses.
std::string OpenPagePath(std::string_view url);

// The page calls, each sent wrapped in "try { ... } catch (e) { }": "onOpenPage("path");" with
// the path as a string literal that reads back as exactly the path (a quote in an address can
// never end it and run as script), "onBackStateChange(true);" and the like.
std::string OpenPageCall(std::string_view path);
std::string BackStateCall(bool enabled);
std::string ForwardStateCall(bool enabled);

}  // namespace quillet::viewer
