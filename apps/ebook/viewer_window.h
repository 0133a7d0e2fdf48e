// ViewerWindow: the book's main window: start-up, the four panes, the script host, and shutdown.
// The layout (window_layout), the configuration and left-panel operations (window_config.cpp)
// and the placement (window_placement.cpp) live in files of their own.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/ebook/last_pages.h"
#include "apps/ebook/pane_behaviour.h"
#include "core/archive/book.h"
#include "core/config/book_config.h"
#include "core/objects/run_temp_folder.h"
#include "core/objects/search_object.h"
#include "core/objects/viewer_host.h"
#include "core/viewer/key_filter.h"
#include "core/viewer/page_zoom.h"
#include "core/viewer/window_phase.h"
#include "core/viewer/window_placement.h"
#include "gtk/host/web_host.h"
#include "gtk/page/find_bar.h"
#include "gtk/page/print_page.h"
#include "gtk/pane/browser_pane.h"
#include "gtk/shell/main_loop_task.h"
#include "gtk/shell/signal_connection.h"

namespace quillet::popup {
class PopupForm;
}

namespace quillet::ebook {

class ViewerObjects;

class WindowLayout;

inline constexpr const char* kInitPageUrl = "quillet://Data/init.html";
inline constexpr const char* kNotFoundPath = "Data\\notexist.html";
inline constexpr const char* kSearchPageUrl = "quillet://Search/index.html";
inline constexpr const char* kControlBarPageUrl = "quillet://ControlBar/index.html";

struct ViewerOptions {
  std::string exe_path;     // the program file holding the container
  bool automation = false;  // panes may be driven by WebDriver (test runs only)
};

// The window goes through one phase at a time (m_phase, moves through enter()):
//
//   phase        what happens                                        left by
//   Creating     built and configured, not shown yet                 Show() → InitPage, or →
//                                                                    MainLoading without an init page
//   InitPage     the init page shows in the main pane                OpenStartPages() → MainLoading
//   MainLoading  the main pane loads its start page; the other       the start page painted, or
//                panes wait (m_main_load/m_paint_wait, m_wait_limit) kOtherStartPagesDelayMs → SidePanes
//   SidePanes    the other panes are made (once) and load            OpenStartPages() → MainLoading
//   Closing      the exit address opened, the panes' places read     the window destroyed → Gone
//   Gone         the widget is destroyed; the places are stored      (the destructor)
//
// Every phase but Gone may go to Closing (the close button, except while closing) and to Gone
// (the widget destroyed); core/viewer/window_phase.h holds the table enter() asserts.
class ViewerWindow : public objects::ViewerHost {
 public:
  explicit ViewerWindow(ViewerOptions options);
  ~ViewerWindow() override;
  ViewerWindow(const ViewerWindow&) = delete;
  ViewerWindow& operator=(const ViewerWindow&) = delete;

  // Locates and opens the book and builds the window. False when the program must end without a
  // window (the container is missing or damaged: the message has been shown by then).
  bool Create();
  // Shows the window and starts the init page on the first show.
  void Show();
  // Asks the window to close as the user's close button does (exit address, then destruction).
  void Close();

  // ViewerHost
  void ProcessMessages() override;
  void OpenStartPages() override;
  void RunFile(const std::string& path_or_url) override;
  Result<Bytes> ExtractEntry(std::string_view archive_path) override;
  // The run's own folder inside the temporary folder, once the book is known.
  std::string SystemTempDir() const override { return m_run_temp ? m_run_temp->path() : m_temp_dir; }
  std::string AppDir() const override { return m_app_dir; }
  std::string EBookKey() const override { return m_ebook_key; }
  scripting::ObjectRef CreateSubObject(objects::SubObject which) override;

  // Opens the print dialog for the main pane's page (context menu, window.print()), with the
  // page setup and dialog title every print of the main pane uses.
  void PrintMainPage();
  page::PrintSetup MainPrintSetup() const;

  // The book as the Search objects see it, with the highlight state of the last query.
  const objects::SearchBook& SearchState() const { return *m_search_book; }

  // Window operations the control bar object combines (all on the UI thread).
  // Shows the left panel (and the splitter when the book has one), then tells the control bar.
  void OpenLeftPanel();
  void CloseLeftPanel();
  // Shows one left pane and hides the other; the panes' visible flags follow.
  void SelectSearchPane();
  void SelectContentsPane();
  // Tell the control-bar page that the search pane became, or stopped being, the left pane shown.
  void NotifySearchOpen();
  void NotifySearchClose();
  // Recomputes the window's minimum outer width from the left panel and the splitter.
  void UpdateMinWidth();
  bool LeftPanelIsOpen() const;
  bool SearchPaneSelected() const;
  // The book has no left panel ("ContentsBar-Enabled" is not "1"): the panel stays closed.
  bool ContentsBarDisabled() const { return !m_cfg.contents_bar.enabled; }
  bool SearchBarOnly() const { return m_cfg.contents_bar.search_bar_only; }
  // Marks the last search's hits in the main page when the search pane shows and that search
  // asked for it; run for every completed main page (viewer_objects.cpp).
  void HighlightMainPage(const std::string& url, bool after_search);
  // What the script objects' hosts (viewer_objects.cpp) act on.
  const config::BookConfig& Config() const { return m_cfg; }
  GtkWindow* Toplevel() const { return m_window && !gone() ? GTK_WINDOW(m_window) : nullptr; }
  WebKitWebView* MainView() const { return m_browser ? m_browser->view() : nullptr; }
  pane::BrowserPane* MainPane() const { return m_browser.get(); }
  WebKitWebView* SearchView() const { return m_search ? m_search->view() : nullptr; }
  WebKitWebView* ControlBarView() const { return m_control_bar ? m_control_bar->view() : nullptr; }
  // Runs `call` in the control-bar page, every failure ignored.
  void CallControlBar(std::string_view call);

  // Placement. Restore decides the size and position before the window shows (an error for a
  // damaged stored value); Save stores the last outer frame the window had.
  Status RestoreWindowSettings();
  void SaveWindowSettings();

  // The main pane's page zoom (and the popup's with it), kept per book under its key.
  double Zoom() const { return m_zoom; }
  void SetZoom(double level);
  // Carries out a reader's shortcut or mouse button of the main pane (reader_commands.cpp).
  void RunReaderCommand(viewer::ReaderCommand command);

 private:
  void enter(viewer::WindowPhase next);
  bool gone() const { return m_phase == viewer::WindowPhase::Gone; }
  bool create_steps(archive::Book& book);
  void open_search_book();
  void apply_cfg();
  void init_temp_dir();
  void make_run_temp_folder();
  void build_window();
  void create_panes();
  void create_secondary_panes();
  void stop_waiting_for_main_page();
  void wait_for_main_paint();
  void schedule_other_start_pages();
  void open_other_start_pages();
  // The navigation kept for `pane`, else `start_page`; the kept one is used up.
  std::string start_page_of(viewer::Pane pane, const std::string& start_page);
  void apply_window_style();
  void apply_size_hints();
  void apply_bottom_bar(const config::SettingsList& list);
  void apply_left_panel();
  void open_left_panel_at_start();
  void note_frame();
  void load_last_pages();
  void restore_zoom();
  void save_zoom();
  bool has_init_page();
  void ensure_book_key();
  std::shared_ptr<popup::PopupForm> popup_window();
  void title_script_dialogs(pane::BrowserPane& pane);
  void attach_pane_behaviour(viewer::Pane role, pane::BrowserPane& pane);
  void configure_panes();
  void on_close();
  void on_destroy();

  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer);
  static void on_destroy_signal(GtkWidget*, gpointer);
  static void on_main_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer);

  ViewerOptions m_options;
  std::string m_app_dir;
  std::string m_temp_dir;
  std::optional<objects::RunTempFolder> m_run_temp;  // TempExtract's files of this run
  bool m_has_container = false;                      // a sound container was found: closing saves what the run changed
  bool m_book_key_due = false;                       // the book's registry key is made by the first Show()
  std::unique_ptr<archive::ArchiveReader> m_archive;
  config::BookConfig m_cfg;
  std::unique_ptr<ViewerObjects> m_objects;
  std::string m_ebook_key;
  // Shared by every Search object; open while the archive is. Search objects may outlive the
  // archive (a page's references go with the panes), so they hold the book, never the archive.
  std::shared_ptr<objects::SearchBook> m_search_book = std::make_shared<objects::SearchBook>();
  double m_zoom = viewer::kDefaultZoom;
  bool m_zoom_changed = false;  // by the reader in this run: stored when the window goes
  // The address of the page last opened from the search results, until it has loaded.
  std::string m_result_opened;
  // Navigations moved to a side pane before it was made, the last one for each pane; carried out
  // in place of the pane's start page.
  std::map<viewer::Pane, std::string> m_kept_navigations;

  viewer::WindowPhase m_phase = viewer::WindowPhase::Creating;
  LastPages m_last_pages;
  PaneContext m_pane_context;

  bool m_splitter_enabled = false;
  bool m_cfg_applied = false;
  // The outer frame as last seen, and the frame's extra size over the client area.
  viewer::Rect m_frame;
  int m_frame_width = 0;
  int m_frame_height = 0;
  // The outer size the placement asked for, applied to the client area until the frame is known.
  std::optional<std::pair<int, int>> m_wanted_outer;

  // Members go in the reverse order of their declaration, and from here on that order matters:
  // the start-page wait first (its handlers and tasks act on the panes); then the pane behaviours,
  // the popup and the panes, whose pages hold script objects; the layout; then the host, which
  // serves the closing pages' last calls before its bridge, scheme and context go; then (above)
  // the archive its scheme read, and the run's temporary folder after every object that made
  // files in it.
  std::unique_ptr<host::WebHost> m_host;
  GtkWidget* m_window = nullptr;  // destroyed by the widget's own close, else by the destructor
  std::unique_ptr<WindowLayout> m_layout;
  std::unique_ptr<page::FindBar> m_find_bar;  // holds the main pane
  std::unique_ptr<pane::BrowserPane> m_browser;
  std::unique_ptr<pane::BrowserPane> m_contents;
  std::unique_ptr<pane::BrowserPane> m_search;
  std::unique_ptr<pane::BrowserPane> m_control_bar;
  std::shared_ptr<popup::PopupForm> m_popup;  // the program's one popup window, made on first use
  std::vector<std::unique_ptr<PaneBehaviour>> m_pane_behaviours;
  // MainLoading: the other panes are made and loaded once the main pane has painted its start page
  // (or after kOtherStartPagesDelayMs), so that their pages do not compete with it for the shared
  // web process; then they are opened from the main loop (m_other_pages_due), since loading pumps
  // events. m_paint_wait lives while the loaded start page's first frame is awaited.
  shell::SignalConnection m_main_load;
  std::shared_ptr<bool> m_paint_wait;
  bool m_main_load_started = false;
  shell::MainLoopTask m_wait_limit{"start pages"};
  shell::MainLoopTask m_other_pages_due{"start pages"};
};

}  // namespace quillet::ebook
