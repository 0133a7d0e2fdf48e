// Which key presses a pane keeps from its page, and the find shortcut of the main pane.
#include "core/viewer/key_filter.h"

namespace quillet::viewer {

// Decides from the pane, the key press and the settings alone which presses are kept from a page
// and which run a command. OpensFindBar and ReaderKeyCommand both consult StopsKey, so a stopped
// press never yields a command. The Ctrl and Alt settings bind only the Browser pane, while Ctrl+N
// and F5 are stopped in every pane.
bool StopsKey(Pane pane, const KeyPress& press, const KeySettings& settings) {
  if (pane == Pane::Browser) {
    if (settings.disable_ctrl_keys && press.ctrl) return true;
    if (settings.disable_alt_keys && press.alt) return true;
  }
  if (press.key == KeyName::N && press.ctrl) return true;
  return press.key == KeyName::F5;
}

bool OpensFindBar(Pane pane, const KeyPress& press, const KeySettings& settings) {
  return pane == Pane::Browser && press.key == KeyName::F && press.ctrl && !press.alt &&
         !StopsKey(pane, press, settings);
}

std::optional<ReaderCommand> ReaderKeyCommand(Pane pane, const KeyPress& press, const KeySettings& settings) {
  if (pane != Pane::Browser || StopsKey(pane, press, settings)) return std::nullopt;
  // Ctrl and Alt held together match neither branch, so such a press gives no command.
  if (press.ctrl && !press.alt) {
    switch (press.key) {
      case KeyName::F: return ReaderCommand::Find;
      case KeyName::Plus: return ReaderCommand::ZoomIn;
      case KeyName::Minus: return ReaderCommand::ZoomOut;
      case KeyName::Zero: return ReaderCommand::ZoomReset;
      case KeyName::P:
        if (settings.disable_print) return std::nullopt;
        return ReaderCommand::Print;
      default: return std::nullopt;
    }
  }
  if (press.alt && !press.ctrl) {
    if (press.key == KeyName::Left) return ReaderCommand::Back;
    if (press.key == KeyName::Right) return ReaderCommand::Forward;
  }
  return std::nullopt;
}

bool WheelZooms(Pane pane, bool ctrl, const KeySettings& settings) {
  // A wheel turn has no KeyPress to hand to StopsKey, so the Ctrl setting is tested here directly.
  return pane == Pane::Browser && ctrl && !settings.disable_ctrl_keys;
}

}  // namespace quillet::viewer
