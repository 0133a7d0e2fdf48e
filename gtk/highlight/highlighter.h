// Hit highlighting in a pane's document.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <vector>

#include "core/objects/hit_highlight.h"

namespace quillet::highlight {

// Marks the hits in the document the view shows now, from a script world of its own, without
// waiting; `done`, when given, receives the number of marks made (-1 when the page refused the
// script). A failure leaves the marks made up to it.
void HighlightPage(WebKitWebView* view, const std::vector<objects::HitMark>& marks, bool whole_words,
                   std::function<void(int)> done = {});

}  // namespace quillet::highlight
