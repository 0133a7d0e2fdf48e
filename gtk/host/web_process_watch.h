// WebProcessWatch: notices when the web process behind the panes ends unexpectedly, records it in
// the crash log and brings the panes back.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "gtk/pane/browser_pane.h"

namespace quillet::host {

class WebProcessWatch {
 public:
  WebProcessWatch() = default;
  WebProcessWatch(const WebProcessWatch&) = delete;
  WebProcessWatch& operator=(const WebProcessWatch&) = delete;

  // Watches the pane (through its web-process-terminated event) while both live; either may go
  // first.
  void Watch(pane::BrowserPane& pane);

  // Recoveries allowed within kWindowSeconds before the panes show a page that offers a reload
  // instead, so a page that crashes its process at once cannot make the panes reload for ever.
  static constexpr int kMaxReloads = 3;
  static constexpr int64_t kWindowSeconds = 60;

 private:
  // The endings seen, shared with the panes' handlers, which hold it weakly.
  struct Endings {
    std::deque<int64_t> crash_times;  // one per ended process, monotonic microseconds
    int64_t last_crash = -1;
    void terminated(pane::BrowserPane& pane, WebKitWebProcessTerminationReason reason);
  };
  static void recover(pane::BrowserPane& pane, bool reload);

  std::shared_ptr<Endings> m_endings = std::make_shared<Endings>();
};

}  // namespace quillet::host
