// Script dialogs (alert, confirm, prompt, leave-page) of a pane shown as GTK dialogs of our own,
// titled with the program's caption instead of the page's address.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace quillet::shell {

// Until the view goes, its script dialogs open as modal GTK dialogs over the view's window,
// titled with what `title` returns when the dialog opens. The page waits for the answer; the
// program's main loop does not.
void ShowScriptDialogsTitled(WebKitWebView* view, std::function<std::string()> title);

}  // namespace quillet::shell
