// WebHost: a window program's one web engine set-up, which hands out the panes that live in it.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "gtk/bridge/script_bridge.h"
#include "gtk/pane/browser_pane.h"
#include "gtk/protocol/archive_scheme.h"

namespace quillet::pane {
class AutomationHookup;
}

namespace quillet::host {

class WebProcessWatch;

struct WebHostOptions {
  std::string app_name;                // what automation sessions are told the program is
  bool automation = false;             // WebDriver may drive the panes (only when started for testing)
  bridge::BridgeOptions bridge;        // which documents get window.external
  bool recover_crashed_panes = false;  // reload panes whose web process ended (the book window)
  // When the host goes, the unload handlers of pages whose views are gone are served this long
  // at most (the main loop runs meanwhile); zero drops them at once.
  std::chrono::milliseconds serve_closing_pages{0};
};

// Owns the web context (document-viewer cache model, its web process in the sandbox), the script
// bridge, the "quillet" scheme, the automation hook-up and the web-process watch. Every pane it
// makes shares the context and the bridge; panes made related to another share its web process.
// Panes and their widgets must go before the host (the bridge must outlive their documents).
class WebHost {
 public:
  // The view WebDriver asks for first (nullptr while there is none).
  using FirstView = std::function<WebKitWebView*()>;

  // Makes the context and the bridge, which must exist before the first view starts the web
  // process. A bridge that cannot start is logged; pages then get no window.external.
  WebHost(WebHostOptions options, bridge::RootFactory roots, FirstView first_view);
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  WebKitWebContext* context() const { return m_context; }
  // nullptr when the bridge could not start.
  bridge::ScriptBridge* bridge() const { return m_bridge.get(); }

  // A pane in the host's context with the bridge attached (and watched when the host recovers
  // crashed panes). A pane without `related` starts a web process and is the one automation
  // drives; a related pane joins the web process of `related`.
  std::unique_ptr<pane::BrowserPane> MakePane(pane::BrowserPane* related = nullptr);

  // Serves the scheme from `loader` until WithdrawScheme or the host goes; an empty loader makes
  // every request fail.
  void ServeScheme(protocol::EntryLoader loader);
  // Withdrawn before what the loader reads goes away, so no request can reach it.
  void WithdrawScheme();

 private:
  WebHostOptions m_options;
  WebKitWebContext* m_context = nullptr;                 // own reference
  std::unique_ptr<pane::AutomationHookup> m_automation;  // only when started for automation
  std::unique_ptr<bridge::ScriptBridge> m_bridge;
  std::unique_ptr<protocol::ArchiveSchemeRegistration> m_scheme;
  std::unique_ptr<WebProcessWatch> m_watch;
};

}  // namespace quillet::host
