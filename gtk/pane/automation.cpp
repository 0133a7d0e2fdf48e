// Automation: lets WebDriver drive a program's panes, for a program started for testing only.
#include "gtk/pane/automation.h"

#include <utility>

#include "gtk/base/callback_guard.h"

namespace quillet::pane {

// Permits automation on the context and waits for sessions; on_started then names each one and
// connects the handler that supplies its view.
AutomationHookup::AutomationHookup(WebKitWebContext* context, std::string app_name, FirstView first_view)
    : m_context(WEBKIT_WEB_CONTEXT(g_object_ref(context))),
      m_app_name(std::move(app_name)),
      m_first_view(std::move(first_view)) {
  // The reference is weak so that the hookup does not keep a finished session alive.
  g_weak_ref_init(&m_session, nullptr);
  webkit_web_context_set_automation_allowed(m_context, TRUE);
  m_started_handler =
      g_signal_connect(m_context, "automation-started", G_CALLBACK(&AutomationHookup::on_started), this);
}

AutomationHookup::~AutomationHookup() {
  // Gives a full reference, or null if the session has ended, so the session cannot vanish while
  // its handler, which points at this object, is disconnected.
  if (auto* session = static_cast<GObject*>(g_weak_ref_get(&m_session))) {
    g_signal_handlers_disconnect_by_data(session, this);
    g_object_unref(session);
  }
  g_weak_ref_clear(&m_session);
  if (m_started_handler) g_signal_handler_disconnect(m_context, m_started_handler);
  g_object_unref(m_context);
}

void AutomationHookup::on_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* self = static_cast<AutomationHookup*>(data);
  gtkutil::guarded_void("automation-started", [&] {
    auto* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->m_app_name.c_str());
    webkit_automation_session_set_application_info(session, info);
    // The session keeps its own reference to the info, so the one from creating it is dropped.
    webkit_application_info_unref(info);
    g_weak_ref_set(&self->m_session, session);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&AutomationHookup::on_create_view), self);
  });
}

WebKitWebView* AutomationHookup::on_create_view(WebKitAutomationSession*, gpointer data) {
  auto* self = static_cast<AutomationHookup*>(data);
  // A typed null, so that the fallback has the same pointer type as the lambda's result.
  WebKitWebView* none = nullptr;
  return gtkutil::guarded(
      "create-web-view", [&] { return self->m_first_view(); }, none);
}

}  // namespace quillet::pane
