// BrowserPane: one page pane over a WebKitWebView, with the operations and events every window uses.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace quillet::pane {

// How the compiler's settings pane and the test browser identify themselves, so pages see one
// product.
inline constexpr const char* kProductUserAgent = "eBook Quillet (quillet.example.org)";

// Back/forward availability as the command-state-change event reports it.
enum class HistoryCommand { Forward = 1, Back = 2 };

// Document commands with their classic identifiers.
enum class DocCommand { Print = 6, Cut = 11, Copy = 12, Paste = 13, SelectAll = 17 };

enum class PrintOrientation { Portrait, Landscape };

// Applied to every later document of the pane.
struct PaneSettings {
  std::string user_agent;  // empty keeps the engine's own
  bool load_images = true;
  bool play_media = true;  // videos and background sounds
  double print_margin_mm = 19.05;
  std::string print_header;
  std::string print_footer;
  PrintOrientation print_orientation = PrintOrientation::Portrait;
};

// What the before-navigate event sees of a navigation.
struct NavigationRequest {
  std::string url;
  std::string target_frame;  // frame name the navigation targets; empty for the pane itself
  bool new_window = false;   // target=_blank or window.open
  bool user_gesture = false;
  bool redirect = false;
};

class BrowserPane {
 public:
  // Creates the pane's view in `context`. Panes created with `related` share its web process and
  // user content manager, so one window's panes live in one web process. A pane controlled by
  // automation can be driven by WebDriver; only a program started for testing asks for that.
  BrowserPane(WebKitWebContext* context, BrowserPane* related = nullptr,
              WebKitUserContentManager* content_manager = nullptr, bool controlled_by_automation = false);
  ~BrowserPane();
  BrowserPane(const BrowserPane&) = delete;
  BrowserPane& operator=(const BrowserPane&) = delete;

  // The view widget; it belongs to the container it is packed into, the pane keeps its own ref.
  GtkWidget* widget() const { return GTK_WIDGET(m_view); }
  WebKitWebView* view() const { return m_view; }

  void apply_settings(const PaneSettings& settings);

  // The page zoom (1.0: none); it stays with the pane across its documents.
  void set_zoom(double level) { webkit_web_view_set_zoom_level(m_view, level); }
  double zoom() const { return webkit_web_view_get_zoom_level(m_view); }
  const PaneSettings& settings() const { return m_settings; }

  // Starts loading and returns at once; the before-navigate event runs first. With no_history the
  // page's history entry is skipped by go_back/go_forward and by the availability events.
  void navigate(const std::string& url, bool no_history = false);
  Status go_back();
  Status go_forward();
  bool can_go_back() const;
  bool can_go_forward() const;
  void reload();
  // Brings the page back after its web process died. A pane made related to another loads its
  // address again instead of reloading: the engine gives a reload after a crash a web process of
  // its own, while a load starts in the related pane's process, so the panes share one again.
  void reload_after_crash();
  void stop();

  // URL of the current document; empty while nothing was loaded.
  std::string location() const;
  bool is_loading() const;

  // Runs script in the document's window; `done` receives the result as text, or the script's
  // error. Nothing waits for it.
  using ScriptDone = std::function<void(Result<std::string>)>;
  void run_script(const std::string& script, ScriptDone done = {});

  // Calls `done` once the document shown has painted a frame after this call: true then, false
  // when it could not tell (the document went first, or scripts cannot run in it). A document
  // that is never drawn (the pane hidden) never answers, so callers keep a time limit.
  void when_painted(std::function<void(bool painted)> done);

  // Document commands. `done` (optional) learns whether the command ran; a command the document
  // does not allow now fails with ErrorCode::Unsupported.
  void exec_command(DocCommand command, std::function<void(Status)> done = {});
  void query_command(DocCommand command, std::function<void(bool)> done);

  // Find in page: highlights and selects the next match; finish_find clears it.
  void find_text(const std::string& text, bool backwards = false);
  void finish_find();

  // Scroll offsets of the document body (0, 0 without a document) and scrolling to them.
  void read_scroll(std::function<void(int x, int y, bool has_body)> done);
  void scroll_to(int x, int y);

  // The visible flag of the view itself, apart from the visibility of whatever holds it.
  bool visible() const;
  void set_visible(bool visible);

  // Events. A handler left empty keeps the engine's default behaviour.
  std::function<bool(const NavigationRequest&)> on_before_navigate;  // true cancels
  std::function<void(const std::string& url)> on_document_complete;
  std::function<void(HistoryCommand, bool enabled)> on_command_state_change;
  std::function<bool(int root_x, int root_y)> on_context_menu;  // true: handled, no engine menu
  std::function<bool(const GdkEventKey&)> on_key;               // true: handled, engine skips it
  std::function<bool(const GdkEventScroll&)> on_scroll;         // true: handled, engine skips it
  std::function<bool(const GdkEventButton&)> on_button;         // a press; true: engine skips it
  std::function<void()> on_close;                               // window.close() from the page
  // The web process behind the pane ended; the pane shows nothing until it loads again.
  std::function<void(WebKitWebProcessTerminationReason)> on_web_process_terminated;

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);
  static void on_history_changed(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer);
  static gboolean on_context_menu_signal(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer);
  static gboolean on_key_press(GtkWidget*, GdkEventKey*, gpointer);
  static gboolean on_scroll_event(GtkWidget*, GdkEventScroll*, gpointer);
  static gboolean on_button_press(GtkWidget*, GdkEventButton*, gpointer);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void on_close_signal(WebKitWebView*, gpointer);
  static void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);

  bool is_hidden_item(WebKitBackForwardListItem* item) const;
  WebKitBackForwardListItem* step_target(bool back) const;
  void report_history_state();
  void print();

  WebKitWebView* m_view = nullptr;  // own reference
  bool m_related = false;           // made related to another pane
  PaneSettings m_settings;
  bool m_pending_no_history = false;
  std::string m_find_text;
  std::string m_committed_uri;                             // of the document being loaded or shown
  std::vector<WebKitBackForwardListItem*> m_hidden_items;  // own references
  bool m_can_back = false;
  bool m_can_forward = false;
  std::vector<gulong> m_view_handlers;
  gulong m_history_handler = 0;
};

}  // namespace quillet::pane
