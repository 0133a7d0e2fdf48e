// The pages the bridge serves: those of attached views, and for a short while those whose view
// has just been destroyed, so that their unload handlers still reach the program. When a page
// stops being served, what it held is released.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace quillet::bridge {

class ServedPages {
 public:
  // Releases what a page held once it is no longer served.
  using ReleasePage = std::function<void(uint64_t page)>;

  explicit ServedPages(ReleasePage release);
  ~ServedPages();
  ServedPages(const ServedPages&) = delete;
  ServedPages& operator=(const ServedPages&) = delete;

  void Attach(WebKitWebView* view);
  // Ends serving the view's page at once, closing or not.
  void Detach(WebKitWebView* view);

  // The attached view of a page; null for a page of no attached view.
  WebKitWebView* Attached(uint64_t page) const;
  bool Serves(uint64_t page) const { return Attached(page) || m_closing.count(page); }

  // Runs the main loop while pages are closing and `connected` says a web process is still
  // connected, `bound` at most (the engine needs the loop to send the pages their close); then
  // ends every closing page.
  void ServeClosing(std::chrono::milliseconds bound, const std::function<bool()>& connected);

 private:
  static void view_gone(gpointer data, GObject* view);
  void begin_closing(uint64_t page);
  void end_closing();

  ReleasePage m_release;
  std::unordered_map<uint64_t, WebKitWebView*> m_views;  // attached, by page id
  std::unordered_map<uint64_t, guint> m_closing;         // pages whose view is gone -> end-of-grace timer
};

}  // namespace quillet::bridge
