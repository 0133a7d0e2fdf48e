// CompilerWindow: the compiler's main window: start-up, the three panes, shortcuts, close
// handling, window placement, and the host of the compiler's script objects.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "apps/quillet/drop_target.h"
#include "apps/quillet/recent_menu.h"
#include "core/archive/reader.h"
#include "core/objects/compiler/compile_runner.h"
#include "core/objects/compiler/compiler_host.h"
#include "core/objects/compiler/held_keys.h"
#include "core/objects/compiler/key_routes.h"
#include "core/project/app_folders.h"
#include "core/project/project.h"
#include "gtk/dialogs/choosers.h"
#include "gtk/host/web_host.h"
#include "gtk/pane/browser_pane.h"
#include "gtk/picture/icon_picture.h"
#include "gtk/popup/popup_form.h"
#include "gtk/shell/main_loop_task.h"
#include "gtk/shell/program_messages.h"
#include "gtk/shell/signal_connection.h"

namespace quillet::compiler_app {

inline constexpr const char* kAppTitle = shell::kProductTitle;
// The desktop entry's and the icon's name, and the name the running compiler owns on the session bus.
inline constexpr const char* kApplicationId = "org.quillet.Quillet";
inline constexpr const char* kAppKey = "SOFTWARE\\eBook Quillet";
inline constexpr const char* kPlacementValue = "MainFormSettings";
inline constexpr const char* kNavigationUrl = "quillet://quillet/navbar/navbar.html";
inline constexpr const char* kControlBarUrl = "quillet://quillet/controlbar/controlbar.html";

struct CompilerOptions {
  std::string exe_path;      // the program file holding the compiler's archive
  std::string project_file;  // a project to open once the pages are up; may be empty
  bool automation = false;   // panes may be driven by WebDriver (test runs only)
};

class CompilerWindow : public compiler_objects::CompilerHost {
 public:
  explicit CompilerWindow(CompilerOptions options);
  ~CompilerWindow() override;
  CompilerWindow(const CompilerWindow&) = delete;
  CompilerWindow& operator=(const CompilerWindow&) = delete;

  // Checks and opens the program's own archive and builds the window. False when the program
  // must end without a window (the message has been shown by then).
  bool Create();
  // Shows the window and loads the control bar and the page switcher.
  void Show();
  // Asks to close as the window's close button does (the control-bar page decides).
  void Close();
  // A project file another start of the program handed over: the window comes to the front and
  // opens it as the Open command does, asking to save a modified project first. `startup_id` is
  // that start's startup-notification id, or empty.
  void OpenHandedOver(const std::string& project_file, const std::string& startup_id);

  // CompilerHost
  void CallPageScript(project::PagePane pane, std::string_view call) override;
  void NavigateBrowser(std::string_view url) override;
  project::Project& OpenProject() override { return *m_project; }
  const project::AppFolders& Folders() const override { return m_folders; }
  std::string ProgramPath() const override { return m_options.exe_path; }
  const compiler::IconReader& Icons() const override { return m_icons; }
  void ProcessMessages() override;
  void QuitApp() override;
  void RunFile(const std::string& path_or_url) override;
  bool StartProgram(const std::vector<std::string>& argv) override;
  compiler_objects::WindowRect AppRect() const override;
  std::string QuestionBox(const std::string& title, const std::string& text,
                          compiler_objects::QuestionButtons buttons) override;
  void WarningBox(const std::string& title, const std::string& text) override;
  void ShowPopup(const std::string& url, int left, int top, int width, int height) override;
  void HidePopup() override;
  void FocusSettingsPage() override;
  compiler_objects::RecentProjects& Recent() override { return m_recent; }
  void ShowRecentMenu(int left, int top, int width, int height) override;
  void PostToUiThread(std::function<void()> task) override;
  scripting::ObjectRef CreateDialogs() override;

 private:
  void build_window();
  void create_panes();
  void wire_browser_pane();
  void wire_side_pane(pane::BrowserPane& pane);
  bool run_shortcut(const GdkEventKey& key);
  // True when the key event was one the engine handed back for a pane that has lost the focus
  // since, and went to that pane (see KeyRoutes).
  bool routed_back(GdkEventKey* key);
  void show_browser_menu(int root_x, int root_y);
  void restore_placement();
  void save_placement();
  void ensure_popup();
  void on_control_bar_loaded();
  void open_at_start();
  // Files dropped on a pane from another program (a text/uri-list).
  void on_files_dropped(const std::string& uri_list);
  // A note that asks nothing, in a banner at the top of the settings page (the next one that
  // comes up, when none is there yet).
  void show_note(const std::string& text);
  void on_destroy();

  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer);
  static void on_destroy_signal(GtkWidget*, gpointer);
  static gboolean on_window_key(GtkWidget*, GdkEventKey*, gpointer);
  static gboolean on_pane_focus(GtkWidget*, GtkDirectionType, gpointer);
  static gboolean on_window_key_release(GtkWidget*, GdkEventKey*, gpointer);
  static void on_control_bar_title(GObject*, GParamSpec*, gpointer);

  CompilerOptions m_options;
  picture::PixbufIconReader m_icons;
  project::AppFolders m_folders;
  std::unique_ptr<project::Project> m_project;
  std::unique_ptr<compiler_objects::CompileRunner> m_runner;
  compiler_objects::RecentProjects m_recent;
  RecentMenu m_recent_menu;
  bool m_started = false;
  std::unique_ptr<archive::ArchiveReader> m_archive;

  // The panes' web context, bridge, scheme and automation; goes after the panes and before the
  // archive its scheme reads.
  std::unique_ptr<host::WebHost> m_host;
  GtkWidget* m_window = nullptr;
  std::unique_ptr<pane::BrowserPane> m_control_bar;
  std::unique_ptr<pane::BrowserPane> m_navigation;
  std::unique_ptr<pane::BrowserPane> m_browser;
  std::unique_ptr<popup::PopupForm> m_popup;  // the program's one popup window, made on first use
  std::unique_ptr<DropTarget> m_drop;         // the three panes' file drops
  dialogs::Choosers m_choosers{[this] { return m_window ? GTK_WINDOW(m_window) : nullptr; }};
  bool m_pages_loaded = false;
  bool m_project_file_pending = false;
  bool m_control_bar_ready = false;   // its first document has completed
  bool m_start_project_done = false;  // the project of the command line or the last one was opened
  bool m_settings_page_up = false;    // a settings page has completed loading
  std::string m_pending_note;         // for the next settings page
  bool m_destroyed = false;
  shell::MainLoopTask m_quit{"QuitApp"};  // the window goes after the quitting call is answered
  shell::MainLoopTask m_focus_page{"FocusPage"};
  shell::MainLoopTask m_focus_last{"FocusLast"};  // Shift+Tab into a pane lands on its last control
  // Keys held down now. The engine loses track of a key that changes panes between its press and
  // its release (the pane it lands in then drops keys), so the settings page takes the focus only
  // once every key is up.
  compiler_objects::HeldKeys m_keys_down;
  compiler_objects::KeyRoutes m_key_routes;
  bool m_focus_pending = false;
  shell::SignalConnection m_pane_focus[3];
  shell::SignalConnection m_control_bar_title;
};

}  // namespace quillet::compiler_app
