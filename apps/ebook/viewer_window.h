// ViewerWindow: the book's main window: start-up, the four panes, the script host, and shutdown.
// The layout (window_layout), the configuration and left-panel operations (window_config.cpp)
// and the placement (window_placement.cpp) live in files of their own.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "apps/ebook/last_pages.h"
#include "apps/ebook/pane_behaviour.h"
#include "core/archive/reader.h"
#include "core/config/book_config.h"
#include "core/objects/run_temp_folder.h"
#include "core/objects/viewer_host.h"
#include "core/objects/search_auto_obj.h"
#include "core/viewer/window_placement.h"
#include "gtk/bridge/script_bridge.h"
#include "gtk/page/find_bar.h"
#include "gtk/page/print_page.h"
#include "gtk/pane/automation.h"
#include "gtk/pane/browser_pane.h"
#include "gtk/protocol/archive_scheme.h"


namespace quillet::popup {
class PopupForm;
}

namespace quillet::ebook {

class ViewerObjects;

class WindowLayout;
class WebProcessWatch;

inline constexpr const char* kAppTitle = "eBook Quillet";
inline constexpr const char* kStubMessage = "This is an eBook Quillet Stub file.";
inline constexpr const char* kCorruptMessage = "Exe file is corrupt!";
inline constexpr const char* kInitPageUrl = "quillet://Data/init.html";
inline constexpr const char* kNotFoundPath = "Data\\notexist.html";
inline constexpr const char* kSearchPageUrl = "quillet://Search/index.html";
inline constexpr const char* kControlBarPageUrl = "quillet://ControlBar/index.html";

struct ViewerOptions {
  std::string exe_path;  // the program file holding the container
  bool automation = false;  // panes may be driven by WebDriver (test runs only)
};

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
  GtkWindow* Toplevel() const { return m_window && !m_destroyed ? GTK_WINDOW(m_window) : nullptr; }
  WebKitWebView* MainView() const { return m_browser ? m_browser->view() : nullptr; }
  pane::BrowserPane* MainPane() const { return m_browser.get(); }
  // Runs `call` in the control-bar page, every failure ignored.
  void CallControlBar(std::string_view call);

  // Placement. Restore decides the size and position before the window shows (an error for a
  // damaged stored value); Save stores the last outer frame the window had.
  Status RestoreWindowSettings();
  void SaveWindowSettings();

 private:
  bool create_steps();
  void show_container_message(int64_t offset);
  Status open_archive();
  void open_search_book();
  void apply_cfg();
  void init_temp_dir();
  void make_run_temp_folder();
  void build_window();
  void create_panes();
  void create_secondary_panes();
  void wait_for_main_page();
  void stop_waiting_for_main_page();
  void schedule_other_start_pages();
  void open_other_start_pages();
  void apply_window_style();
  void apply_size_hints();
  void apply_bottom_bar(const config::SettingsList& list);
  void apply_left_panel();
  void note_frame();
  void load_last_pages();
  bool has_init_page();
  std::shared_ptr<popup::PopupForm> popup_window();
  void title_script_dialogs(pane::BrowserPane& pane);
  void attach_pane_behaviour(viewer::Pane role, pane::BrowserPane& pane);
  void configure_panes();
  void on_close();
  void on_destroy();

  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer);
  static void on_destroy_signal(GtkWidget*, gpointer);
  static void on_main_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean on_main_drawn(GtkWidget*, cairo_t*, gpointer);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer);

  ViewerOptions m_options;
  std::string m_app_dir;
  std::string m_temp_dir;
  std::optional<objects::RunTempFolder> m_run_temp;  // TempExtract's files of this run
  int64_t m_container_offset = -1;
  std::unique_ptr<archive::TFileArch> m_archive;
  config::BookConfig m_cfg;
  std::unique_ptr<ViewerObjects> m_objects;
  std::string m_ebook_key;
  // Shared by every Search object; open while the archive is. Search objects may outlive the
  // archive (a page's references go with the panes), so they hold the book, never the archive.
  std::shared_ptr<objects::SearchBook> m_search_book = std::make_shared<objects::SearchBook>();
  // The address of the page last opened from the search results, until it has loaded.
  std::string m_result_opened;

  bool m_init_page_pending = true;
  LastPages m_last_pages;
  PaneContext m_pane_context;
  // Closing first reads the panes' places (bounded); the window goes once they are in.
  bool m_closing = false;
  bool m_close_ready = false;

  WebKitWebContext* m_context = nullptr;  // own reference
  std::unique_ptr<pane::AutomationHookup> m_automation;  // only when started for automation
  std::unique_ptr<bridge::ScriptBridge> m_bridge;
  std::unique_ptr<protocol::ArchiveSchemeRegistration> m_scheme;
  GtkWidget* m_window = nullptr;
  std::unique_ptr<WindowLayout> m_layout;
  std::unique_ptr<pane::BrowserPane> m_browser;
  std::unique_ptr<pane::BrowserPane> m_contents;
  std::unique_ptr<pane::BrowserPane> m_search;
  std::unique_ptr<pane::BrowserPane> m_control_bar;
  std::unique_ptr<WebProcessWatch> m_process_watch;
  std::shared_ptr<popup::PopupForm> m_popup;  // the program's one popup window, made on first use
  bool m_splitter_enabled = false;
  // The outer frame as last seen, and the frame's extra size over the client area.
  viewer::Rect m_frame;
  int m_frame_width = 0;
  int m_frame_height = 0;
  // The outer size the placement asked for, applied to the client area until the frame is known.
  std::optional<std::pair<int, int>> m_wanted_outer;
  std::unique_ptr<page::FindBar> m_find_bar;  // holds the main pane
  std::vector<std::unique_ptr<PaneBehaviour>> m_pane_behaviours;
  // The other panes are made and loaded once the main pane has drawn its start page (or after a
  // delay), so that their pages do not compete with it for the shared web process.
  gulong m_main_load_handler = 0;
  gulong m_main_draw_handler = 0;
  bool m_main_load_started = false;
  guint m_other_pages_timer = 0;
  guint m_other_pages_idle = 0;
  bool m_cfg_applied = false;
  bool m_destroyed = false;
};

}  // namespace quillet::ebook
