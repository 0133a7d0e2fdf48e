// Carries out a pane's navigation rules.
#include "gtk/page/navigation_router.h"

#include <utility>

namespace quillet::page {

// Replaces any before-navigate handler the pane had. The handler returns false to let the pane go
// on, and true when the request is dropped or was dealt with here. It is stored in the pane that
// `self` points to.
void RouteNavigations(pane::BrowserPane& pane, RouteDecider decide, OpenOutside open_outside) {
  pane::BrowserPane* self = &pane;
  pane.on_before_navigate = [self, decide = std::move(decide),
                             open_outside = std::move(open_outside)](const pane::NavigationRequest& request) {
    Route route = decide(request.url);
    switch (route.action) {
      case RouteAction::Proceed:
        if (!request.new_window) return false;
        // A target=_blank link loads in this pane, and returning true drops the new window.
        self->navigate(request.url);
        return true;
      case RouteAction::Cancel: return true;
      case RouteAction::MoveTo:
        if (route.target) route.target->navigate(request.url);
        return true;
      case RouteAction::OpenOutside:
        if (open_outside) open_outside(request.url);
        return true;
    }
    return false;
  };
}

}  // namespace quillet::page
