// Reading a pane's text for the voice: its selection and its body's rendered text.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "core/objects/control_bar_object.h"

namespace quillet::speech {

// Reads the document the view shows from a script world of its own, without waiting: `done`
// receives the text once the page's web process has run the script; it is not called for a
// document without a body or when the script cannot run.
void ReadPageText(WebKitWebView* view, std::function<void(objects::PageText)> done);

}  // namespace quillet::speech
