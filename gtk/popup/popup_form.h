// PopupForm: the program's one small borderless window that shows a page next to what the reader
// is looking at, until it is hidden or loses activation.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/objects/popup_host.h"
#include "gtk/pane/browser_pane.h"

namespace quillet::popup {

inline constexpr int kPopupWidth = 360;
inline constexpr int kPopupHeight = 298;
inline constexpr const char* kPopupCaption = "PopupForm";

// Where a program's popup differs from a book's. The default is a book's popup (the viewer and the
// test browser): pages shown in it stay out of its navigation history, and every key is kept from
// the engine.
struct PopupVariant {
  bool keep_history = false;   // pages shown in it enter the pane's navigation history
  std::function<void()> pump;  // runs right after a page starts loading, before the window hides
  bool escape_hides = false;   // Escape hides the window (still without reaching the engine)

  // The compiler's: help texts and previews that enter the history, with pending events handled
  // by `pump` once the page starts loading, and Escape to put them away.
  static PopupVariant Compiler(std::function<void()> pump) { return {true, std::move(pump), true}; }
};

class PopupForm : public objects::PopupHost {
 public:
  // Makes the popup's pane, in the program's web context with the script bridge attached, the
  // first time the window is needed.
  using PaneFactory = std::function<std::unique_ptr<pane::BrowserPane>()>;

  // `document_hooks` runs in every document the pane completes and in its frames (failures
  // ignored). The window itself is made on first use.
  PopupForm(PaneFactory make_pane, std::string document_hooks, PopupVariant variant = {});
  ~PopupForm() override;
  PopupForm(const PopupForm&) = delete;
  PopupForm& operator=(const PopupForm&) = delete;

  void NavigatePopup(const std::string& url) override;
  void HidePopup() override;
  viewer::Rect PopupWorkArea() const override;
  void ShowPopupAt(const viewer::Rect& frame) override;

  // The window, once made; nullptr before.
  GtkWindow* window() const { return m_window ? GTK_WINDOW(m_window) : nullptr; }
  // The window's pane, once made; nullptr before.
  pane::BrowserPane* pane() const { return m_pane.get(); }

 private:
  void ensure_window();
  static void on_active_changed(GObject*, GParamSpec*, gpointer);

  PaneFactory m_make_pane;
  std::string m_document_hooks;
  PopupVariant m_variant;
  GtkWidget* m_window = nullptr;  // own reference
  std::unique_ptr<pane::BrowserPane> m_pane;
  gulong m_active_handler = 0;
  bool m_active_since_shown = false;
};

}  // namespace quillet::popup
