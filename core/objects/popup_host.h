// PopupHost: the popup window as the Popup script object drives it.
#pragma once

#include <string>

#include "core/viewer/geometry.h"

namespace quillet::objects {

// Implemented by the program's one popup window; faked in tests. UI thread only.
class PopupHost {
 public:
  virtual ~PopupHost() = default;

  // Starts loading the address in the popup's pane, kept out of its navigation history.
  virtual void NavigatePopup(const std::string& url) = 0;
  virtual void HidePopup() = 0;
  // The primary monitor's work area (the screen without panels and docks).
  virtual viewer::Rect PopupWorkArea() const = 0;
  // Gives the window this outer frame, shows it and activates it.
  virtual void ShowPopupAt(const viewer::Rect& frame) = 0;
};

}  // namespace quillet::objects
