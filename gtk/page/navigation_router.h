// Carries out a pane's navigation rules: every navigation of the pane (frames, target=_blank and
// window.open included) is put to a decider, which lets it proceed, drops it, hands it to another
// pane or to the desktop. The rules themselves are the caller's.
#pragma once

#include <functional>
#include <string>

#include "gtk/pane/browser_pane.h"

namespace quillet::page {

enum class RouteAction { Proceed, Cancel, MoveTo, OpenOutside };

struct Route {
  RouteAction action = RouteAction::Proceed;
  pane::BrowserPane* target = nullptr;  // MoveTo: the pane that loads the address; none cancels
};

using RouteDecider = std::function<Route(const std::string& url)>;
using OpenOutside = std::function<void(const std::string& url)>;

// Installs the rules as the pane's before-navigate handler. A moved navigation is loaded by the
// target exactly as it was requested, and passes the target's own rules. A new window that may
// proceed opens in the pane itself: the programs never open browser windows of their own.
void RouteNavigations(pane::BrowserPane& pane, RouteDecider decide, OpenOutside open_outside);

}  // namespace quillet::page
