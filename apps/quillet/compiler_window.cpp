// CompilerWindow: the compiler's main window and the host of its script objects.
#include "apps/quillet/compiler_window.h"

#include <utility>

#include "apps/quillet/project_icon.h"
#include "apps/quillet/template_files.h"
#include "core/archive/book.h"
#include "core/base/ascii.h"
#include "core/objects/compiler/compiler_external.h"
#include "core/objects/compiler/host_window_rules.h"
#include "core/objects/dialogs_object.h"
#include "core/objects/popup_object.h"
#include "core/project/dropped_files.h"
#include "core/registry/reg_proc.h"
#include "core/scripting/script_text.h"
#include "core/viewer/page_scripts.h"
#include "gtk/base/callback_guard.h"
#include "gtk/base/crash_log.h"
#include "gtk/page/document_hooks.h"
#include "gtk/page/pane_menu.h"
#include "gtk/shell/main_loop.h"
#include "gtk/shell/main_loop_task.h"
#include "gtk/shell/monitors.h"
#include "gtk/shell/present_window.h"
#include "gtk/shell/run_file.h"

namespace quillet::compiler_app {
namespace {

using compiler_objects::ShortcutKey;
using registry::RootKey;
using registry::SharedRegistry;

constexpr int kControlBarHeight = 55;
constexpr int kNavigationWidth = 100;
constexpr int kMinWidth = 600;
constexpr int kMinHeight = 500;
constexpr const char* kNotFoundPath = "quillet\\default.html";
constexpr const char* kFocusLastControl =
    "(function () { var all = document.querySelectorAll('button, input, select, a[href], [tabindex]');"
    " for (var i = all.length - 1; i >= 0; i--) { var e = all[i];"
    " if (!e.disabled && e.tabIndex >= 0 && e.offsetParent !== null) { e.focus({focusVisible: true}); return; } } "
    "})();";

ShortcutKey key_of(guint keyval) {
  switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_n: return ShortcutKey::N;
    case GDK_KEY_o: return ShortcutKey::O;
    case GDK_KEY_s: return ShortcutKey::S;
    case GDK_KEY_F5: return ShortcutKey::F5;
    case GDK_KEY_F7: return ShortcutKey::F7;
    case GDK_KEY_F8: return ShortcutKey::F8;
    case GDK_KEY_F9: return ShortcutKey::F9;
    default: return ShortcutKey::Other;
  }
}

// Keys that move the focus or press the focused button: the control bar and the page switcher
// leave them to their pages, so that the keyboard reaches every button and Tab goes on to the next
// pane after a pane's last control.
bool is_focus_key(const GdkEventKey& key) {
  if ((key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return false;
  switch (key.keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return true;
    default: return false;
  }
}

}  // namespace

CompilerWindow::CompilerWindow(CompilerOptions options)
    : m_options(std::move(options)), m_recent(SharedRegistry::Instance(), kAppKey) {
  auto folders = project::AppFolders::FromRunningExecutable();
  m_folders = folders ? *folders : project::AppFolders::FromAppDir("./");
  m_project = std::make_unique<project::Project>(m_folders, *this);
  m_runner = std::make_unique<compiler_objects::CompileRunner>(*this);
}

CompilerWindow::~CompilerWindow() {
  m_quit.cancel();
  m_focus_last.cancel();
  m_focus_page.cancel();
  for (auto& connection : m_pane_focus) connection.disconnect();
  m_control_bar_title.disconnect();
  // A running compile ends first; its last notices are dropped.
  m_runner.reset();
  m_popup.reset();
  m_drop.reset();
  m_control_bar.reset();
  m_navigation.reset();
  m_browser.reset();
  if (m_window && !m_destroyed) gtk_widget_destroy(m_window);
  m_host.reset();
  m_archive.reset();
}

bool CompilerWindow::Create() {
  auto book = archive::OpenBook(m_options.exe_path);
  if (!book) {
    gtkutil::LogFailure("FindContainer", book.error());
    shell::ShowContainerMessage(shell::ContainerProblem::Missing);
    return false;
  }
  if (book->state == archive::BookState::UnreadableArchive) gtkutil::LogFailure("OpenArchive", book->damage);
  if (book->state != archive::BookState::Opened) {
    shell::ShowContainerMessage(book->state == archive::BookState::NoContainer ? shell::ContainerProblem::Missing
                                                                               : shell::ContainerProblem::Damaged);
    return false;
  }
  m_archive = std::move(book->archive);
  m_archive->SetNotFoundPath(kNotFoundPath);
  m_started = true;
  auto& reg = SharedRegistry::Instance();
  if (auto key = reg.EnsureRegKey(RootKey::CurrentUser, kAppKey); !key)
    gtkutil::LogFailure("EnsureRegKey", key.error());
  build_window();
  m_host->ServeScheme([this](std::string_view path) -> Result<protocol::ServedEntry> {
    if (!m_archive) return make_error(ErrorCode::NotFound, "the compiler's archive is not open");
    if (ascii_lower(path) == kProjectIconPath) return ProjectIconEntry(m_project->GetPathParam("Compiler", "IconFile"));
    if (auto template_file = TemplateFileEntry(path, m_folders)) return std::move(*template_file);
    return protocol::ArchiveEntryLoader(*m_archive)(path);
  });
  if (auto made = project::CreateStartupFolders(m_folders); !made)
    gtkutil::LogFailure("CreateStartupFolders", made.error());
  restore_placement();
  return true;
}

void CompilerWindow::build_window() {
  host::WebHostOptions web;
  web.app_name = "Quillet";
  web.automation = m_options.automation;
  m_host = std::make_unique<host::WebHost>(
      web,
      [this](WebKitWebView*) -> scripting::ObjectRef {
        return std::make_shared<compiler_objects::CompilerExternal>(*this, *m_runner);
      },
      [this]() -> WebKitWebView* { return m_browser ? m_browser->view() : nullptr; });

  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(m_window), kAppTitle);
  gtk_window_set_icon_name(GTK_WINDOW(m_window), kApplicationId);
  GdkGeometry limits{};
  limits.min_width = kMinWidth;
  limits.min_height = kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  g_signal_connect(m_window, "delete-event", G_CALLBACK(&CompilerWindow::on_delete_event), this);
  g_signal_connect(m_window, "destroy", G_CALLBACK(&CompilerWindow::on_destroy_signal), this);
  g_signal_connect(m_window, "key-press-event", G_CALLBACK(&CompilerWindow::on_window_key), this);
  g_signal_connect(m_window, "key-release-event", G_CALLBACK(&CompilerWindow::on_window_key_release), this);
  create_panes();
}

// Control bar on top; the page switcher and the settings pane below it, side by side.
void CompilerWindow::create_panes() {
  m_control_bar = m_host->MakePane();
  m_navigation = m_host->MakePane(m_control_bar.get());
  m_browser = m_host->MakePane(m_control_bar.get());
  pane::PaneSettings browser_settings;
  browser_settings.user_agent = pane::kProductUserAgent;
  m_browser->apply_settings(browser_settings);
  // The window's own background shows until a page paints, so a dark theme does not flash white.
  const GdkRGBA clear{0, 0, 0, 0};
  for (auto* p : {m_control_bar.get(), m_navigation.get(), m_browser.get()})
    webkit_web_view_set_background_color(p->view(), &clear);
  wire_side_pane(*m_control_bar);
  wire_side_pane(*m_navigation);
  wire_browser_pane();
  m_control_bar_title.connect(m_control_bar->view(), "notify::title", G_CALLBACK(&CompilerWindow::on_control_bar_title),
                              this);
  m_drop = std::make_unique<DropTarget>([this](const std::string& uri_list) { on_files_dropped(uri_list); });
  for (auto* p : {m_control_bar.get(), m_navigation.get(), m_browser.get()}) m_drop->Attach(GTK_WIDGET(p->view()));
  int slot = 0;
  for (auto* p : {m_control_bar.get(), m_navigation.get(), m_browser.get()})
    m_pane_focus[slot++].connect(p->widget(), "focus", G_CALLBACK(&CompilerWindow::on_pane_focus), this);
  m_control_bar->on_document_complete = [this](const std::string&) {
    page::RunDocumentHooks(*m_control_bar, viewer::HookBlock(viewer::Pane::ControlBar, {}));
    on_control_bar_loaded();
  };

  gtk_widget_set_size_request(m_control_bar->widget(), -1, kControlBarHeight);
  gtk_widget_set_size_request(m_navigation->widget(), kNavigationWidth, -1);
  GtkWidget* bottom = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(bottom), m_navigation->widget(), FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(bottom), m_browser->widget(), TRUE, TRUE, 0);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), m_control_bar->widget(), FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(column), bottom, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(m_window), column);
  gtk_widget_show_all(column);
}

// The control bar and the page switcher: every navigation allowed, no menu, keys only for the
// shortcut table and for moving between and pressing buttons.
void CompilerWindow::wire_side_pane(pane::BrowserPane& pane) {
  pane.on_context_menu = [](int, int) { return true; };
  pane.on_key = [this](const GdkEventKey& key) {
    if (run_shortcut(key)) return true;
    return !is_focus_key(key);
  };
  pane.on_document_complete = [&pane](const std::string&) {
    page::RunDocumentHooks(pane, viewer::HookBlock(viewer::Pane::ControlBar, {}));
  };
}

// The settings pane: outside addresses go to the desktop, F5 never reloads (it is the preview's
// shortcut, with Shift or Ctrl nothing), and a menu of the window's own with the clipboard commands.
void CompilerWindow::wire_browser_pane() {
  m_browser->on_before_navigate = [this](const pane::NavigationRequest& request) {
    if (ascii_lower(request.url).find("quillet://") != std::string::npos) return false;
    RunFile(request.url);
    return true;
  };
  m_browser->on_key = [this](const GdkEventKey& key) {
    return run_shortcut(key) || key_of(key.keyval) == ShortcutKey::F5;
  };
  m_browser->on_context_menu = [this](int x, int y) {
    show_browser_menu(x, y);
    return true;
  };
  // Every settings page that comes up takes the keyboard: at start, after the page switcher and
  // after a project was opened.
  m_browser->on_document_complete = [this](const std::string&) {
    viewer::HookSettings print_only;
    print_only.disable_print = true;
    page::RunDocumentHooks(*m_browser, viewer::HookBlock(viewer::Pane::Browser, print_only));
    if (m_navigation)
      m_navigation->run_script("if (window.pageShown) pageShown(" +
                               scripting::ScriptStringLiteral(m_browser->location()) + ");");
    m_settings_page_up = true;
    if (!m_pending_note.empty()) show_note(std::exchange(m_pending_note, {}));
    m_focus_page.at_idle([this] { FocusSettingsPage(); });
  };
}

bool CompilerWindow::routed_back(GdkEventKey* key) {
  if (!m_window || m_destroyed) return false;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(m_window));
  const void* pane = nullptr;
  for (auto* p : {m_control_bar.get(), m_navigation.get(), m_browser.get()})
    if (p && GTK_WIDGET(p->view()) == focus) pane = focus;
  const auto kind = key->type == GDK_KEY_PRESS ? compiler_objects::KeyRoutes::Kind::Press
                                               : compiler_objects::KeyRoutes::Kind::Release;
  const void* back = m_key_routes.Route(kind, key->hardware_keycode, key->time, pane);
  if (!back) return false;
  gtk_widget_event(GTK_WIDGET(const_cast<void*>(back)), reinterpret_cast<GdkEvent*>(key));
  return true;
}

bool CompilerWindow::run_shortcut(const GdkEventKey& key) {
  const bool ctrl = (key.state & GDK_CONTROL_MASK) != 0;
  const bool shift = (key.state & GDK_SHIFT_MASK) != 0;
  const std::string_view code = compiler_objects::ShortcutCode(key_of(key.keyval), ctrl, shift);
  if (code.empty()) return false;
  CallPageScript(project::PagePane::ControlBar, code);
  return true;
}

// Cut, Copy, Paste and Select All, each enabled as the page allows it now.
void CompilerWindow::show_browser_menu(int root_x, int root_y) {
  std::vector<page::PaneMenuItem> items;
  for (auto [label, command] :
       {std::pair{"Cut", pane::DocCommand::Cut}, std::pair{"Copy", pane::DocCommand::Copy},
        std::pair{"Paste", pane::DocCommand::Paste}, std::pair{"Select All", pane::DocCommand::SelectAll}})
    items.push_back(page::PaneMenuItem{false, static_cast<int>(command), label, command});
  page::ShowPaneMenu(*m_browser, std::move(items), root_x, root_y, [this](int id) {
    if (m_browser && !m_destroyed && !m_browser->location().empty())
      m_browser->exec_command(static_cast<pane::DocCommand>(id));
  });
}

void CompilerWindow::restore_placement() {
  auto value = SharedRegistry::Instance().ReadRegValue(RootKey::CurrentUser, kAppKey, kPlacementValue);
  std::optional<ByteView> stored;
  if (value && value->type == registry::ValueType::Binary) stored = ByteView(value->data);
  const viewer::Rect screen =
      shell::PrimaryMonitorArea(m_window, shell::MonitorArea::Geometry, viewer::Rect{0, 0, 1024, 768});
  const compiler_objects::Placement placement =
      compiler_objects::RestoredPlacement(stored, screen.width, screen.height);
  gtk_window_set_default_size(GTK_WINDOW(m_window), std::max(placement.width, kMinWidth),
                              std::max(placement.height, kMinHeight));
  gtk_window_move(GTK_WINDOW(m_window), placement.left, placement.top);
}

void CompilerWindow::save_placement() {
  if (!m_started) return;
  const compiler_objects::WindowRect r = AppRect();
  registry::RegValue value;
  value.type = registry::ValueType::Binary;
  value.data = viewer::EncodePlacementValue(viewer::PlacementLayout::kFrame16, {r.width, r.height, r.left, r.top});
  auto& reg = SharedRegistry::Instance();
  if (auto key = reg.EnsureRegKey(RootKey::CurrentUser, kAppKey); key && *key)
    (void)reg.WriteRegValue(RootKey::CurrentUser, kAppKey, kPlacementValue, value);
}

void CompilerWindow::Show() {
  gtk_widget_show(m_window);
  if (m_started && !m_pages_loaded) {
    m_pages_loaded = true;
    m_project_file_pending = !m_options.project_file.empty();
    m_navigation->navigate(kNavigationUrl);
    m_control_bar->navigate(kControlBarUrl);
  }
}

// A project named on the command line opens once the control bar has made its first project;
// without one, the last project opened or saved opens in its place.
void CompilerWindow::on_control_bar_loaded() {
  m_control_bar_ready = true;
  if (m_project_file_pending) {
    m_project_file_pending = false;
    m_start_project_done = true;
    if (auto opened = m_project->OpenProject(m_options.project_file); !opened)
      WarningBox(kAppTitle, "The project could not be opened. " + opened.error().describe());
    else
      (void)m_recent.Add(m_project->ProjectFilePath());
    return;
  }
  if (!m_start_project_done) open_at_start();
}

// The last project, or a note on the control bar when it is gone or cannot be opened: nothing
// stands in the author's way at start.
void CompilerWindow::open_at_start() {
  m_start_project_done = true;
  std::string note;
  const std::string last = compiler_objects::ReopenAtStart(m_recent, note);
  if (!last.empty()) {
    if (auto opened = m_project->OpenProject(last); !opened)
      note = "The last project, " + last + ", could not be opened: " + opened.error().describe();
  }
  if (!note.empty()) show_note(note);
}

// A folder of pages starts a new project from it and a project file opens, each as the control
// bar's page decides (it asks to save a modified project first and waits for a running compile);
// anything else leaves the project as it is, with a note that says why.
void CompilerWindow::on_files_dropped(const std::string& uri_list) {
  if (m_destroyed) return;
  const project::DropAction drop = project::ClassifyDrop(uri_list);
  switch (drop.kind) {
    case project::DropKind::ProjectFile: OpenHandedOver(drop.path, {}); return;
    case project::DropKind::BookFolder:
      if (!m_control_bar_ready) {
        show_note("The window is still starting; drop the folder again in a moment.");
        return;
      }
      CallPageScript(project::PagePane::ControlBar, "onDropFolder(" + scripting::ScriptStringLiteral(drop.path) + ");");
      return;
    case project::DropKind::Refused: show_note(drop.message); return;
  }
}

void CompilerWindow::show_note(const std::string& text) {
  if (!m_browser || m_destroyed) return;
  if (!m_settings_page_up) {
    m_pending_note = text;
    return;
  }
  m_browser->run_script("if (window.showNote) showNote(" + scripting::ScriptStringLiteral(text) + ");");
}

void CompilerWindow::ShowRecentMenu(int left, int top, int width, int height) {
  if (!m_control_bar || m_destroyed) return;
  m_recent_menu.Show(GTK_WIDGET(m_control_bar->view()), GdkRectangle{left, top, width, height}, m_recent.List(),
                     [this](const std::string& path) {
                       if (m_destroyed) return;
                       const compiler_objects::RecentChoice choice = compiler_objects::ChooseRecent(m_recent, path);
                       if (!choice.open.empty())
                         CallPageScript(project::PagePane::ControlBar,
                                        "onOpenFile(" + scripting::ScriptStringLiteral(choice.open) + ");");
                       else
                         show_note(choice.note);
                     });
}

void CompilerWindow::OpenHandedOver(const std::string& project_file, const std::string& startup_id) {
  if (!m_window || m_destroyed) return;
  shell::PresentForUser(GTK_WINDOW(m_window), startup_id);
  if (!m_control_bar_ready) {
    // Still starting: it opens in place of the fresh project, as one named on the command line.
    m_options.project_file = project_file;
    m_project_file_pending = m_pages_loaded;
    return;
  }
  CallPageScript(project::PagePane::ControlBar, "onOpenFile(" + scripting::ScriptStringLiteral(project_file) + ");");
}

void CompilerWindow::Close() {
  if (m_window && !m_destroyed) gtk_window_close(GTK_WINDOW(m_window));
}

void CompilerWindow::CallPageScript(project::PagePane pane, std::string_view call) {
  pane::BrowserPane* target = pane == project::PagePane::ControlBar ? m_control_bar.get() : m_browser.get();
  if (!target || m_destroyed) return;
  bridge::CallPageScript(target->view(), call);
}

void CompilerWindow::NavigateBrowser(std::string_view url) {
  if (m_browser && !m_destroyed) m_browser->navigate(std::string(url));
}

void CompilerWindow::ProcessMessages() { shell::PumpPendingEvents(); }

// The window goes from the main loop, after the page's call has been answered.
void CompilerWindow::QuitApp() {
  if (m_quit.pending() || m_destroyed) return;
  m_quit.at_idle([this] {
    if (!m_window || m_destroyed) return;
    save_placement();
    gtk_widget_destroy(m_window);
  });
}

void CompilerWindow::RunFile(const std::string& path_or_url) { shell::RunFile(path_or_url); }

bool CompilerWindow::StartProgram(const std::vector<std::string>& argv) { return shell::StartProgram(argv); }

compiler_objects::WindowRect CompilerWindow::AppRect() const {
  compiler_objects::WindowRect r;
  if (!m_window) return r;
  gtk_window_get_position(GTK_WINDOW(m_window), &r.left, &r.top);
  gtk_window_get_size(GTK_WINDOW(m_window), &r.width, &r.height);
  // The window system's own answer, which also knows moves and sizes made from outside.
  if (GdkWindow* window = gtk_widget_get_window(m_window)) {
    gdk_window_get_root_origin(window, &r.left, &r.top);
    gdk_window_get_geometry(window, nullptr, nullptr, &r.width, &r.height);
  }
  return r;
}

std::string CompilerWindow::QuestionBox(const std::string& title, const std::string& text,
                                        compiler_objects::QuestionButtons buttons) {
  const bool save = buttons == compiler_objects::QuestionButtons::SaveDiscard;
  GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(m_window), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(box), "_Cancel", GTK_RESPONSE_CANCEL, save ? "Do_n't Save" : "_No", GTK_RESPONSE_NO,
                         save ? "_Save" : "_Yes", GTK_RESPONSE_YES, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_YES);
  const int answer = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  return answer == GTK_RESPONSE_YES ? "y" : answer == GTK_RESPONSE_NO ? "n" : "";
}

void CompilerWindow::WarningBox(const std::string& title, const std::string& text) {
  GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(m_window), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                                          "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

// The popup's pane shares the panes' web process and script bridge; its documents get all ten
// hooks, as the control bar's do.
void CompilerWindow::ensure_popup() {
  if (m_popup) return;
  auto make_pane = [this] { return m_host->MakePane(m_control_bar.get()); };
  m_popup = std::make_unique<popup::PopupForm>(make_pane, viewer::HookBlock(viewer::Pane::ControlBar, {}),
                                               popup::PopupVariant::Compiler([this] { ProcessMessages(); }));
}

void CompilerWindow::ShowPopup(const std::string& url, int left, int top, int width, int height) {
  if (m_destroyed) return;
  ensure_popup();
  objects::ShowPopupPage(*m_popup, url, viewer::Rect{left, top, width, height});
}

void CompilerWindow::HidePopup() {
  ensure_popup();
  m_popup->HidePopup();
}

// The pane takes the window's focus; the page then focuses its first field unless one of its
// controls has the focus already (coming back from the control bar keeps the author's place).
void CompilerWindow::FocusSettingsPage() {
  if (!m_browser || m_destroyed) return;
  if (m_keys_down.Any()) {
    m_focus_pending = true;
    return;
  }
  m_focus_pending = false;
  gtk_widget_grab_focus(m_browser->widget());
  m_browser->run_script("if (window.focusPage) focusPage();");
}

scripting::ObjectRef CompilerWindow::CreateDialogs() { return std::make_shared<objects::DialogsObject>(m_choosers); }

void CompilerWindow::PostToUiThread(std::function<void()> task) {
  shell::PostToMainLoop("posted task", std::move(task));
}

// The placement is saved while the window still shows, just before it is destroyed.
void CompilerWindow::on_destroy() {
  m_destroyed = true;
  if (m_started) m_host->WithdrawScheme();
  gtk_main_quit();
}

// The control-bar page decides: it may save, ask, and finally call QuitApp. Without a page, or
// when the code cannot run, the window closes at once.
gboolean CompilerWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<CompilerWindow*>(data);
  return gtkutil::guarded(
      "FormCloseQuery",
      [&]() -> gboolean {
        if (!self->m_control_bar || self->m_control_bar->location().empty()) {
          self->save_placement();
          return FALSE;
        }
        self->m_control_bar->run_script("try { onQuit(); } catch (e) { window.external.QuitApp(); }",
                                        [self](Result<std::string> outcome) {
                                          if (!outcome) self->QuitApp();
                                        });
        return TRUE;
      },
      FALSE);
}

void CompilerWindow::on_destroy_signal(GtkWidget*, gpointer data) {
  gtkutil::guarded_void("FormDestroy", [&] { static_cast<CompilerWindow*>(data)->on_destroy(); });
}

// The engine puts the focus on a page's first control whichever way Tab comes in; coming back with
// Shift+Tab, the pane's last control takes it instead, once the engine has placed it.
gboolean CompilerWindow::on_pane_focus(GtkWidget* widget, GtkDirectionType direction, gpointer data) {
  auto* self = static_cast<CompilerWindow*>(data);
  gtkutil::guarded_void("focus", [&] {
    if (direction != GTK_DIR_TAB_BACKWARD || gtk_widget_has_focus(widget)) return;
    self->m_focus_last.at_idle([self, widget] {
      for (auto* p : {self->m_control_bar.get(), self->m_navigation.get(), self->m_browser.get()})
        if (p && p->widget() == widget && gtk_widget_has_focus(widget)) p->run_script(kFocusLastControl);
    });
  });
  return FALSE;
}

// The title bar names the open project as the control bar's page titles it ("*" while modified),
// before the program's name.
void CompilerWindow::on_control_bar_title(GObject*, GParamSpec*, gpointer data) {
  gtkutil::guarded_void("notify::title", [&] {
    auto* self = static_cast<CompilerWindow*>(data);
    if (!self->m_window || self->m_destroyed || !self->m_control_bar) return;
    const gchar* page_title = webkit_web_view_get_title(self->m_control_bar->view());
    const std::string project = page_title && *page_title && std::string(page_title) != "Project" ? page_title : "";
    const std::string title = project.empty() ? std::string(kAppTitle) : project + " \u2013 " + kAppTitle;
    gtk_window_set_title(GTK_WINDOW(self->m_window), title.c_str());
  });
}

// Keys that reach the window outside the panes still count as shortcuts.
gboolean CompilerWindow::on_window_key(GtkWidget*, GdkEventKey* key, gpointer data) {
  return gtkutil::guarded(
      "key-press",
      [&]() -> gboolean {
        auto* self = static_cast<CompilerWindow*>(data);
        if (self->routed_back(key)) return TRUE;
        self->m_keys_down.Press(key->hardware_keycode, key->time);
        return self->run_shortcut(*key);
      },
      FALSE);
}

gboolean CompilerWindow::on_window_key_release(GtkWidget*, GdkEventKey* key, gpointer data) {
  return gtkutil::guarded(
      "key-release",
      [&]() -> gboolean {
        auto* self = static_cast<CompilerWindow*>(data);
        if (self->routed_back(key)) return TRUE;
        self->m_keys_down.Release(key->hardware_keycode);
        if (!self->m_keys_down.Any() && self->m_focus_pending) self->FocusSettingsPage();
        return FALSE;
      },
      FALSE);
}

}  // namespace quillet::compiler_app
