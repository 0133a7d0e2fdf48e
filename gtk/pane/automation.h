// Automation: lets WebDriver drive a program's panes, for a program started for testing only.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace quillet::pane {

// While it lives, the context accepts automation sessions: each session carries `app_name`, and
// the view WebDriver asks for first is `first_view()` (nullptr while there is none). Never make
// one unless the program was explicitly started for automation: it opens the panes to any local
// WebDriver client.
class AutomationHookup {
 public:
  using FirstView = std::function<WebKitWebView*()>;

  AutomationHookup(WebKitWebContext* context, std::string app_name, FirstView first_view);
  ~AutomationHookup();
  AutomationHookup(const AutomationHookup&) = delete;
  AutomationHookup& operator=(const AutomationHookup&) = delete;

 private:
  static void on_started(WebKitWebContext*, WebKitAutomationSession*, gpointer);
  static WebKitWebView* on_create_view(WebKitAutomationSession*, gpointer);

  WebKitWebContext* m_context;  // own reference
  std::string m_app_name;
  FirstView m_first_view;
  gulong m_started_handler = 0;
  GWeakRef m_session;  // the last session, whose handler goes with the hookup
};

}  // namespace quillet::pane
