// WebProcessWatch: notices when the web process behind the panes ends unexpectedly, records it in
// the crash log and brings the panes back.
#include "gtk/host/web_process_watch.h"

#include <stdexcept>
#include <string>

#include "apps/ebook/crash_log.h"
#include "gtk/pane/callback_guard.h"

namespace quillet::ebook {
namespace {

// Every pane of the window shares one web process, so one ending reaches them all at once.
constexpr int64_t kSameEndingMicroseconds = 2 * G_USEC_PER_SEC;

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "ran out of memory";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was ended";
  }
  return "ended";
}

// Shown when the process keeps ending: the reader decides when to try again.
std::string recovery_page(const std::string& url) {
  std::string escaped;
  for (char c : url) {
    if (c == '<') escaped += "&lt;";
    else if (c == '&') escaped += "&amp;";
    else if (c == '"') escaped += "&quot;";
    else escaped += c;
  }
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Page stopped</title><style>"
         ":root{color-scheme:light dark;font-family:system-ui,sans-serif}"
         "body{display:flex;flex-direction:column;align-items:center;justify-content:center;"
         "min-height:90vh;margin:0 1.5rem;text-align:center}"
         "h1{font-size:1.25rem;font-weight:600;margin:0 0 .75rem}p{margin:0 0 1.5rem;opacity:.8}"
         "button{font:inherit;padding:.375rem 1.125rem}</style></head><body>"
         "<h1>This page stopped working</h1>"
         "<p>The part of the book that shows pages stopped several times in a row.</p>"
         "<button id=\"reload\" autofocus onclick=\"location.href=this.dataset.url\" data-url=\"" +
         escaped + "\">Show the page again</button></body></html>";
}

}  // namespace

WebProcessWatch::~WebProcessWatch() {
  for (Watched* w : m_watched) {
    WebKitWebView* view = w->pane->view();
    if (g_signal_handler_is_connected(view, w->handler)) g_signal_handler_disconnect(view, w->handler);
    delete w;
  }
}

void WebProcessWatch::Watch(pane::BrowserPane& pane) {
  auto* watched = new Watched{this, &pane, 0};
  watched->handler = g_signal_connect(pane.view(), "web-process-terminated",
                                      G_CALLBACK(&WebProcessWatch::on_terminated), watched);
  m_watched.push_back(watched);
}

void WebProcessWatch::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* watched = static_cast<Watched*>(data);
  gtkutil::guarded_void("web-process-terminated", [&] { watched->watch->terminated(*watched->pane, reason); });
}

void WebProcessWatch::terminated(pane::BrowserPane& pane, WebKitWebProcessTerminationReason reason) {
  int64_t now = g_get_monotonic_time();
  if (m_last_crash < 0 || now - m_last_crash > kSameEndingMicroseconds) {
    m_last_crash = now;
    m_crash_times.push_back(now);
    std::string message = std::string("The web process showing the book's pages ") + reason_text(reason) +
                          "; the panes are loaded again.";
    LogException("web-process-terminated", std::make_exception_ptr(std::runtime_error(message)));
  }
  while (!m_crash_times.empty() && now - m_crash_times.front() > kWindowSeconds * G_USEC_PER_SEC)
    m_crash_times.pop_front();
  recover(pane, static_cast<int>(m_crash_times.size()) <= kMaxReloads);
}

void WebProcessWatch::recover(pane::BrowserPane& pane, bool reload) {
  std::string url = pane.location();
  if (url.empty()) return;  // nothing was shown yet: the pane's first load starts a new process
  if (reload) {
    pane.reload_after_crash();  // the panes share one web process again
    return;
  }
  std::string html = recovery_page(url);
  webkit_web_view_load_alternate_html(pane.view(), html.c_str(), url.c_str(), nullptr);
}

}  // namespace quillet::ebook
