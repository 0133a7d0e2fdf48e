// Which key presses a pane keeps from its page, and the find shortcut of the main pane.
#include "core/viewer/key_filter.h"

namespace quillet::viewer {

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

}  // namespace quillet::viewer
