// Hit highlighting in a pane's document.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <vector>

#include "core/objects/hit_highlight.h"

namespace quillet::highlight {

// Removes the marks of an earlier search from the document the view shows now and, as the
// request says, marks the hits and scrolls to the first one, from a script world of its own,
// without waiting; `done`, when given, receives the number of marks made (-1 when the page
// refused the script). A failure leaves the marks made up to it.
void HighlightPage(WebKitWebView* view, const std::vector<objects::HitMark>& marks,
                   const objects::HighlightRequest& request, std::function<void(int)> done = {});

}  // namespace quillet::highlight
