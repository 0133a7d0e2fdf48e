// WebProcessWatch: notices when the web process behind the panes ends unexpectedly, records it in
// the crash log and brings the panes back.
#include "gtk/host/web_process_watch.h"

#include <stdexcept>
#include <string>

#include "gtk/base/callback_guard.h"

namespace quillet::host {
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
    else if (c == '&')
      escaped += "&amp;";
    else if (c == '"')
      escaped += "&quot;";
    else
      escaped += c;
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

void WebProcessWatch::Watch(pane::BrowserPane& pane) {
  // The handler belongs to the pane, so it goes with the pane; the endings may be gone before.
  std::weak_ptr<Endings> endings = m_endings;
  pane.on_web_process_terminated = [endings, &pane](WebKitWebProcessTerminationReason reason) {
    if (auto alive = endings.lock()) alive->terminated(pane, reason);
  };
}

void WebProcessWatch::Endings::terminated(pane::BrowserPane& pane, WebKitWebProcessTerminationReason reason) {
  int64_t now = g_get_monotonic_time();
  if (last_crash < 0 || now - last_crash > kSameEndingMicroseconds) {
    last_crash = now;
    crash_times.push_back(now);
    std::string message = std::string("The web process showing the book's pages ") + reason_text(reason) +
                          "; the panes are loaded again.";
    // The program's crash log receives what the guard reports.
    gtkutil::report_exception("web-process-terminated", std::make_exception_ptr(std::runtime_error(message)));
  }
  while (!crash_times.empty() && now - crash_times.front() > kWindowSeconds * G_USEC_PER_SEC) crash_times.pop_front();
  recover(pane, static_cast<int>(crash_times.size()) <= kMaxReloads);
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

}  // namespace quillet::host
