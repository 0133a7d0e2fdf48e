// WebHost: a window program's one web engine set-up, which hands out the panes that live in it.
#include "gtk/host/web_host.h"

#include <stdexcept>
#include <utility>

#include "gtk/base/callback_guard.h"
#include "gtk/host/web_process_watch.h"
#include "gtk/pane/automation.h"

namespace quillet::host {

WebHost::WebHost(WebHostOptions options, bridge::RootFactory roots, FirstView first_view)
    : m_options(std::move(options)) {
  m_context = webkit_web_context_new();
  // Pages are read anew on every visit (an author sees a file as it is now), and nothing is kept
  // for pages that might be visited again.
  webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Pages come from anywhere: their web process runs in the bubblewrap sandbox.
  webkit_web_context_set_sandbox_enabled(m_context, TRUE);
  if (m_options.automation)
    m_automation = std::make_unique<pane::AutomationHookup>(m_context, m_options.app_name, std::move(first_view));
  auto bridge = bridge::ScriptBridge::Create(m_context, std::move(roots), m_options.bridge);
  if (bridge) m_bridge = std::move(*bridge);
  else
    gtkutil::report_exception("ScriptBridge", std::make_exception_ptr(std::runtime_error(bridge.error().describe())));
  if (m_options.recover_crashed_panes) m_watch = std::make_unique<WebProcessWatch>();
}

// The order matters: closing pages are served first, then the bridge and the scheme stop serving
// before automation and the context go.
WebHost::~WebHost() {
  if (m_bridge && m_options.serve_closing_pages.count() > 0) m_bridge->ServeClosingPages(m_options.serve_closing_pages);
  m_watch.reset();
  m_bridge.reset();
  m_scheme.reset();
  m_automation.reset();
  g_object_unref(m_context);
}

std::unique_ptr<pane::BrowserPane> WebHost::MakePane(pane::BrowserPane* related) {
  // A related view inherits automation control from the view it is related to.
  auto made = std::make_unique<pane::BrowserPane>(m_context, related, nullptr, !related && m_options.automation);
  if (m_bridge) m_bridge->AttachView(made->view());
  if (m_watch) m_watch->Watch(*made);
  return made;
}

void WebHost::ServeScheme(protocol::EntryLoader loader) {
  m_scheme.reset();
  m_scheme = std::make_unique<protocol::ArchiveSchemeRegistration>(m_context, std::move(loader));
}

void WebHost::WithdrawScheme() { m_scheme.reset(); }

}  // namespace quillet::host
