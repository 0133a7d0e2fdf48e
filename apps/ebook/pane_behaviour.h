// PaneBehaviour: what the book window does with one of its panes: the navigation rules, the
// document hooks and page callbacks of every completed document, the key filter, and the context
// menu (the main pane's own; none in the others). One object per pane connects its own events.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/ebook/last_pages.h"
#include "core/config/book_config.h"
#include "core/viewer/key_filter.h"
#include "core/viewer/navigation_rules.h"
#include "gtk/page/find_bar.h"
#include "gtk/pane/browser_pane.h"
#include "gtk/shell/main_loop_task.h"

namespace quillet::ebook {

// What the panes' behaviour needs of the window. Outlives every PaneBehaviour.
struct PaneContext {
  const config::BookConfig* cfg = nullptr;
  viewer::NavigationSettings navigation;
  LastPages* last_pages = nullptr;
  // The pane of a role, null while it does not exist yet.
  std::function<pane::BrowserPane*(viewer::Pane)> pane_for;
  // Keeps a navigation moved to a pane that does not exist yet, for when it is made.
  std::function<void(viewer::Pane, const std::string& url)> keep_for_pane;
  std::function<void(const std::string&)> run_file;
  // The main pane's print command (the context menu's Print, the control bar's PrintExec).
  std::function<void()> print_main_page;
  // The search-hit highlighting step of every completed main-pane document; it decides itself
  // whether the last search asked for highlighting. Empty: no highlighting.
  std::function<void(pane::BrowserPane& main_pane, const std::string& url)> highlight_main_page;
  // A page the search pane opens in the main pane (a result of the list). Empty: not told.
  std::function<void(const std::string& url)> result_opened;
  page::FindBar* find_bar = nullptr;  // over the main pane
  // Carries out a reader's shortcut, the mouse's back and forward buttons, or Ctrl with the wheel
  // in the main pane (find, zoom, history, print). Empty: the main pane has none of them.
  std::function<void(viewer::ReaderCommand)> reader_command;
};

class PaneBehaviour {
 public:
  PaneBehaviour(viewer::Pane role, pane::BrowserPane& pane, const PaneContext& context);
  ~PaneBehaviour();
  PaneBehaviour(const PaneBehaviour&) = delete;
  PaneBehaviour& operator=(const PaneBehaviour&) = delete;

 private:
  void document_complete(const std::string& url);
  void main_document_complete(const std::string& url);
  void contents_document_complete(const std::string& url);
  void run_hooks();
  void history_state_changed(pane::HistoryCommand command, bool enabled);
  bool key(const GdkEventKey& event);
  bool scroll(const GdkEventScroll& event);
  bool button(const GdkEventButton& event);
  bool context_menu(int root_x, int root_y);
  void menu_command(int id);

  viewer::Pane m_role;
  pane::BrowserPane& m_pane;
  const PaneContext& m_context;
  std::optional<guint32> m_command_key_time;  // of a shortcut the page has not answered yet
  double m_wheel_zoom = 0;                    // smooth Ctrl+wheel steps not yet a whole zoom step
  gulong m_click_logger = 0;                  // the timing log's click handler, when that log is on
  // Cleared when the object goes, so late engine answers find nothing to call.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  shell::MainLoopTask m_command_due{"reader command"};  // a shortcut the page left alone
};

// A test run (WebDriver) logs the context menus it shows, so tests can read what a reader saw.
void SetLogShownMenus(bool log);

}  // namespace quillet::ebook
