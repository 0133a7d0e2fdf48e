// WebProcessWatch: notices when the web process behind the panes ends unexpectedly, records it in
// the crash log and brings the panes back.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "gtk/pane/browser_pane.h"

namespace quillet::ebook {

class WebProcessWatch {
 public:
  WebProcessWatch() = default;
  ~WebProcessWatch();
  WebProcessWatch(const WebProcessWatch&) = delete;
  WebProcessWatch& operator=(const WebProcessWatch&) = delete;

  // Watches the pane until the watch goes; panes must outlive the watch.
  void Watch(pane::BrowserPane& pane);

  // Recoveries allowed within kWindowSeconds before the panes show a page that offers a reload
  // instead, so a page that crashes its process at once cannot make the panes reload for ever.
  static constexpr int kMaxReloads = 3;
  static constexpr int64_t kWindowSeconds = 60;

 private:
  struct Watched {
    WebProcessWatch* watch;
    pane::BrowserPane* pane;
    gulong handler;
  };
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
  void terminated(pane::BrowserPane& pane, WebKitWebProcessTerminationReason reason);
  void recover(pane::BrowserPane& pane, bool reload);

  std::vector<Watched*> m_watched;  // owned
  std::deque<int64_t> m_crash_times;  // one per ended process, monotonic microseconds
  int64_t m_last_crash = -1;
};

}  // namespace quillet::ebook
