// PopupWindow: the borderless window that shows help texts and previews beside the pointer.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "gtk/pane/browser_pane.h"

namespace quillet::compiler_app {

class PopupWindow {
 public:
  // The pane joins `related`'s web process; `attach` gives its documents window.external.
  PopupWindow(WebKitWebContext* context, pane::BrowserPane* related, GtkWindow* owner,
              const std::function<void(WebKitWebView*)>& attach, bool automation);
  ~PopupWindow();
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  // Loads the page, lets the loading begin, then places the window (fitted into the work area)
  // and shows it. `pump` handles pending events.
  void Show(const std::string& url, int left, int top, int width, int height, const std::function<void()>& pump);
  void Hide();
  bool Visible() const;
  pane::BrowserPane& Pane() { return *m_pane; }

 private:
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer);

  GtkWidget* m_window = nullptr;
  std::unique_ptr<pane::BrowserPane> m_pane;
};

}  // namespace quillet::compiler_app
