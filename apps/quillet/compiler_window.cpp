// CompilerWindow: the compiler's main window and the host of its script objects.
#include "apps/quillet/compiler_window.h"

#include <cstdio>
#include <utility>

#include "apps/ebook/crash_log.h"
#include "apps/quillet/project_icon.h"
#include "core/archive/container.h"
#include "core/base/ascii.h"
#include "core/objects/compiler/compiler_external.h"
#include "core/objects/compiler/host_window_rules.h"
#include "core/objects/dialogs_auto_obj.h"
#include "core/objects/popup_auto_obj.h"
#include "core/registry/reg_proc.h"
#include "core/scripting/script_text.h"
#include "core/viewer/page_scripts.h"
#include "gtk/page/document_hooks.h"
#include "gtk/pane/callback_guard.h"
#include "gtk/shell/present_window.h"
#include "gtk/shell/run_file.h"

namespace quillet::compiler_app {
namespace {

using compiler_objects::ShortcutKey;
using registry::RootKey;
using registry::SharedRegistry;

constexpr int kMaxPumpedEvents = 10000;
constexpr int kControlBarHeight = 55;
constexpr int kNavigationWidth = 100;
constexpr int kMinWidth = 600;
constexpr int kMinHeight = 500;
constexpr const char* kNotFoundPath = "quillet\\default.html";

ShortcutKey key_of(guint keyval) {
  switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_n: return ShortcutKey::N;
    case GDK_KEY_o: return ShortcutKey::O;
    case GDK_KEY_s: return ShortcutKey::S;
    case GDK_KEY_F5: return ShortcutKey::F5;
    case GDK_KEY_F8: return ShortcutKey::F8;
    case GDK_KEY_F9: return ShortcutKey::F9;
    default: return ShortcutKey::Other;
  }
}

GdkRectangle screen_area(GtkWidget* window) {
  GdkRectangle area{0, 0, 1024, 768};
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  return area;
}

}  // namespace

CompilerWindow::CompilerWindow(CompilerOptions options) : m_options(std::move(options)) {
  auto folders = project::AppFolders::FromRunningExecutable();
  m_folders = folders ? *folders : project::AppFolders::FromAppDir("./");
  m_project = std::make_unique<project::Project>(m_folders, *this);
  m_runner = std::make_unique<compiler_objects::CompileRunner>(*this);
}

CompilerWindow::~CompilerWindow() {
  if (m_quit_idle) g_source_remove(m_quit_idle);
  // A running compile ends first; its last notices are dropped.
  m_runner.reset();
  m_popup.reset();
  m_control_bar.reset();
  m_navigation.reset();
  m_browser.reset();
  if (m_window && !m_destroyed) gtk_widget_destroy(m_window);
  m_bridge.reset();
  m_scheme.reset();
  m_archive.reset();
  m_automation.reset();
  if (m_context) g_object_unref(m_context);
}

void CompilerWindow::show_container_message(int64_t offset) {
  const char* text = offset == archive::kDamagedContainer ? kCorruptMessage : kStubMessage;
  std::fprintf(stderr, "%s\n", text);
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), kAppTitle);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

bool CompilerWindow::Create() {
  auto offset = archive::FindContainer(m_options.exe_path);
  if (!offset || *offset < 0) {
    const int64_t code = offset ? *offset : archive::kNoContainer;
    if (!offset) ebook::LogFailure("FindContainer", offset.error());
    show_container_message(code);
    return false;
  }
  auto arch = archive::TFileArch::OpenRead(m_options.exe_path, static_cast<uint64_t>(*offset) + 32);
  if (!arch) {
    ebook::LogFailure("OpenArchive", arch.error());
    show_container_message(archive::kDamagedContainer);
    return false;
  }
  m_archive = std::move(*arch);
  m_archive->SetNotFoundPath(kNotFoundPath);
  m_started = true;
  auto& reg = SharedRegistry::Instance();
  if (auto key = reg.EnsureRegKey(RootKey::CurrentUser, kAppKey); !key) ebook::LogFailure("EnsureRegKey", key.error());
  build_window();
  m_scheme = std::make_unique<protocol::ArchiveSchemeRegistration>(m_context, [this](std::string_view path) -> Result<protocol::ServedEntry> {
    if (!m_archive) return make_error(ErrorCode::NotFound, "the compiler's archive is not open");
    if (ascii_lower(path) == kProjectIconPath)
      return ProjectIconEntry(m_project->GetPathParam("Compiler", "IconFile"));
    return protocol::ArchiveEntryLoader(*m_archive)(path);
  });
  if (auto made = project::CreateStartupFolders(m_folders); !made) ebook::LogFailure("CreateStartupFolders", made.error());
  restore_placement();
  return true;
}

void CompilerWindow::build_window() {
  m_context = webkit_web_context_new();
  webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_set_sandbox_enabled(m_context, TRUE);
  if (m_options.automation)
    m_automation = std::make_unique<pane::AutomationHookup>(m_context, "Quillet", [this]() -> WebKitWebView* {
      return m_browser ? m_browser->view() : nullptr;
    });
  auto bridge = bridge::ScriptBridge::Create(m_context, [this](WebKitWebView*) -> scripting::ObjectRef {
    return std::make_shared<compiler_objects::CompilerExternal>(*this, *m_runner);
  });
  if (bridge) m_bridge = std::move(*bridge);
  else ebook::LogFailure("ScriptBridge", bridge.error());

  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(m_window), kAppTitle);
  gtk_window_set_icon_name(GTK_WINDOW(m_window), "org.quillet.Quillet");
  GdkGeometry limits{};
  limits.min_width = kMinWidth;
  limits.min_height = kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  g_signal_connect(m_window, "delete-event", G_CALLBACK(&CompilerWindow::on_delete_event), this);
  g_signal_connect(m_window, "destroy", G_CALLBACK(&CompilerWindow::on_destroy_signal), this);
  g_signal_connect(m_window, "key-press-event", G_CALLBACK(&CompilerWindow::on_window_key), this);
  create_panes();
}

// Control bar on top; the page switcher and the settings pane below it, side by side.
void CompilerWindow::create_panes() {
  m_control_bar = std::make_unique<pane::BrowserPane>(m_context, nullptr, nullptr, m_options.automation);
  m_navigation = std::make_unique<pane::BrowserPane>(m_context, m_control_bar.get(), nullptr, m_options.automation);
  m_browser = std::make_unique<pane::BrowserPane>(m_context, m_control_bar.get(), nullptr, m_options.automation);
  pane::PaneSettings browser_settings;
  browser_settings.user_agent = pane::kProductUserAgent;
  m_browser->apply_settings(browser_settings);
  // The window's own background shows until a page paints, so a dark theme does not flash white.
  const GdkRGBA clear{0, 0, 0, 0};
  for (auto* p : {m_control_bar.get(), m_navigation.get(), m_browser.get()}) {
    webkit_web_view_set_background_color(p->view(), &clear);
    if (m_bridge) m_bridge->AttachView(p->view());
  }
  wire_side_pane(*m_control_bar);
  wire_side_pane(*m_navigation);
  wire_browser_pane();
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
// shortcut table.
void CompilerWindow::wire_side_pane(pane::BrowserPane& pane) {
  pane.on_context_menu = [](int, int) { return true; };
  pane.on_key = [this](const GdkEventKey& key) {
    run_shortcut(key);
    return true;
  };
  pane.on_document_complete = [&pane](const std::string&) {
    page::RunDocumentHooks(pane, viewer::HookBlock(viewer::Pane::ControlBar, {}));
  };
}

// The settings pane: outside addresses go to the desktop, F5 never reloads, and a menu of the
// window's own with the clipboard commands.
void CompilerWindow::wire_browser_pane() {
  m_browser->on_before_navigate = [this](const pane::NavigationRequest& request) {
    if (ascii_lower(request.url).find("quillet://") != std::string::npos) return false;
    RunFile(request.url);
    return true;
  };
  m_browser->on_key = [this](const GdkEventKey& key) {
    if (key_of(key.keyval) == ShortcutKey::F5) return true;
    return run_shortcut(key);
  };
  m_browser->on_context_menu = [this](int x, int y) {
    show_browser_menu(x, y);
    return true;
  };
  m_browser->on_document_complete = [this](const std::string&) {
    viewer::HookSettings print_only;
    print_only.disable_print = true;
    page::RunDocumentHooks(*m_browser, viewer::HookBlock(viewer::Pane::Browser, print_only));
  };
}

bool CompilerWindow::run_shortcut(const GdkEventKey& key) {
  const bool ctrl = (key.state & GDK_CONTROL_MASK) != 0;
  const bool shift = (key.state & GDK_SHIFT_MASK) != 0;
  const std::string_view code = compiler_objects::ShortcutCode(key_of(key.keyval), ctrl, shift);
  if (code.empty()) return false;
  CallPageScript(project::PagePane::ControlBar, code);
  return true;
}

void CompilerWindow::show_browser_menu(int, int) {
  GtkWidget* menu = gtk_menu_new();
  struct Item {
    const char* label;
    pane::DocCommand command;
  };
  const Item items[] = {{"Cut", pane::DocCommand::Cut},
                        {"Copy", pane::DocCommand::Copy},
                        {"Paste", pane::DocCommand::Paste},
                        {"Select All", pane::DocCommand::SelectAll}};
  const bool has_document = !m_browser->location().empty();
  for (const Item& item : items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.label);
    gtk_widget_set_sensitive(entry, FALSE);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    auto* command = new pane::DocCommand(item.command);
    g_object_set_data_full(G_OBJECT(entry), "command", command, +[](gpointer p) { delete static_cast<pane::DocCommand*>(p); });
    g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer data) {
                       auto* window = static_cast<CompilerWindow*>(data);
                       auto* cmd = static_cast<pane::DocCommand*>(g_object_get_data(G_OBJECT(self), "command"));
                       if (window->m_browser && !window->m_browser->location().empty())
                         window->m_browser->exec_command(*cmd);
                     }),
                     this);
    if (has_document) {
      GtkWidget* held = GTK_WIDGET(g_object_ref(entry));
      m_browser->query_command(item.command, [held](bool enabled) {
        gtk_widget_set_sensitive(held, enabled);
        g_object_unref(held);
      });
    }
  }
  gtk_widget_show_all(menu);
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* self, gpointer) {
                     g_idle_add(+[](gpointer m) -> gboolean {
                       gtk_widget_destroy(GTK_WIDGET(m));
                       return G_SOURCE_REMOVE;
                     }, self);
                   }),
                   nullptr);
  gtk_menu_attach_to_widget(GTK_MENU(menu), m_browser->widget(), nullptr);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
}

void CompilerWindow::restore_placement() {
  auto value = SharedRegistry::Instance().ReadRegValue(RootKey::CurrentUser, kAppKey, kPlacementValue);
  std::optional<compiler_objects::Placement> placement;
  if (value && value->type == registry::ValueType::Binary) {
    std::vector<uint8_t> bytes;
    for (std::byte b : value->data) bytes.push_back(static_cast<uint8_t>(b));
    placement = compiler_objects::DecodePlacement(bytes);
  }
  if (!placement) {
    const GdkRectangle screen = screen_area(m_window);
    placement = compiler_objects::DefaultPlacement(screen.width, screen.height);
  }
  gtk_window_set_default_size(GTK_WINDOW(m_window), std::max(placement->width, kMinWidth),
                              std::max(placement->height, kMinHeight));
  gtk_window_move(GTK_WINDOW(m_window), placement->left, placement->top);
}

void CompilerWindow::save_placement() {
  if (!m_started) return;
  const compiler_objects::WindowRect r = AppRect();
  const compiler_objects::Placement p{r.width, r.height, r.left, r.top};
  const auto bytes = compiler_objects::EncodePlacement(p);
  registry::RegValue value;
  value.type = registry::ValueType::Binary;
  for (uint8_t b : bytes) value.data.push_back(static_cast<std::byte>(b));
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

// A project named on the command line opens once the control bar has made its first project.
void CompilerWindow::on_control_bar_loaded() {
  m_control_bar_ready = true;
  if (!m_project_file_pending) return;
  m_project_file_pending = false;
  if (auto opened = m_project->OpenProject(m_options.project_file); !opened)
    WarningBox(kAppTitle, "The project could not be opened. " + opened.error().describe());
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

void CompilerWindow::ProcessMessages() {
  for (int i = 0; i < kMaxPumpedEvents && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

// The window goes from the main loop, after the page's call has been answered.
void CompilerWindow::QuitApp() {
  if (m_quit_idle || m_destroyed) return;
  m_quit_idle = g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<CompilerWindow*>(data);
        self->m_quit_idle = 0;
        if (!self->m_window || self->m_destroyed) return G_SOURCE_REMOVE;
        self->save_placement();
        gtk_widget_destroy(self->m_window);
        return G_SOURCE_REMOVE;
      },
      this);
}

void CompilerWindow::RunFile(const std::string& path_or_url) { shell::RunFile(path_or_url); }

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

std::string CompilerWindow::QuestionBox(const std::string& title, const std::string& text) {
  GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(m_window), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                          "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(box), "_Cancel", GTK_RESPONSE_CANCEL, "_No", GTK_RESPONSE_NO, "_Yes",
                         GTK_RESPONSE_YES, nullptr);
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
  auto make_pane = [this] {
    auto pane = std::make_unique<pane::BrowserPane>(m_context, m_control_bar.get(), nullptr, m_options.automation);
    if (m_bridge) m_bridge->AttachView(pane->view());
    return pane;
  };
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

scripting::ObjectRef CompilerWindow::CreateDialogs() { return std::make_shared<objects::TDialogsAutoObj>(m_choosers); }

void CompilerWindow::PostToUiThread(std::function<void()> task) {
  auto* held = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer data) -> gboolean {
        gtkutil::guarded_void("posted task", [&] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      held, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The placement is saved while the window still shows, just before it is destroyed.
void CompilerWindow::on_destroy() {
  m_destroyed = true;
  if (m_started) m_scheme.reset();
  gtk_main_quit();
}

// The control-bar page decides: it may save, ask, and finally call QuitApp. Without a page, or
// when the code cannot run, the window closes at once.
gboolean CompilerWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<CompilerWindow*>(data);
  return gtkutil::guarded("FormCloseQuery", [&]() -> gboolean {
    if (!self->m_control_bar || self->m_control_bar->location().empty()) {
      self->save_placement();
      return FALSE;
    }
    self->m_control_bar->run_script("try { onQuit(); } catch (e) { window.external.QuitApp(); }",
                                    [self](Result<std::string> outcome) {
                                      if (!outcome) self->QuitApp();
                                    });
    return TRUE;
  }, FALSE);
}

void CompilerWindow::on_destroy_signal(GtkWidget*, gpointer data) {
  gtkutil::guarded_void("FormDestroy", [&] { static_cast<CompilerWindow*>(data)->on_destroy(); });
}

// Keys that reach the window outside the panes still count as shortcuts.
gboolean CompilerWindow::on_window_key(GtkWidget*, GdkEventKey* key, gpointer data) {
  return gtkutil::guarded("key-press", [&]() -> gboolean { return static_cast<CompilerWindow*>(data)->run_shortcut(*key); },
                          FALSE);
}

}  // namespace quillet::compiler_app
