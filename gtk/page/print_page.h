// Printing a pane's page through the desktop's print dialog, with the programs' page setup and
// the dialog titled with the program's (or book's) name.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quillet::page {

struct PrintSetup {
  double margin_inch = 0.75;  // every side
  bool landscape = false;
  std::string dialog_title;  // empty keeps the dialog's own
};

// Opens the print dialog for the view's page. `operation` is the one the engine made for
// window.print(), or null for a new one.
void PrintPage(WebKitWebView* view, const PrintSetup& setup, WebKitPrintOperation* operation = nullptr);

// Routes the page's own window.print() through PrintPage with this setup. The setup is copied.
void RoutePagePrints(WebKitWebView* view, const PrintSetup& setup);

}  // namespace quillet::page
