// Document hooks: the statements a pane runs in each document it completes.
#pragma once

#include <string>

#include "gtk/pane/browser_pane.h"

namespace quillet::page {

// Runs `block` in the pane's top document and in every frame of it that the top document may
// script, each frame on its own, so a failure in one leaves the others hooked; a document a frame
// loads later (navigated, or a frame added) gets it when it has loaded. Failures are ignored.
// Does nothing for an empty block.
void RunDocumentHooks(pane::BrowserPane& pane, const std::string& block);

}  // namespace quillet::page
