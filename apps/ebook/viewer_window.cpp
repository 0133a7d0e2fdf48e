// ViewerWindow: the book's main window: start-up, the four panes, the script host, and shutdown.
#include "apps/ebook/viewer_window.h"

#include "apps/ebook/viewer_objects.h"

#include <cassert>
#include <cstdio>
#include <utility>

#include "apps/ebook/stub_icon_image.h"
#include "apps/ebook/unopened_address.h"
#include "apps/ebook/window_layout.h"
#include "core/archive/book.h"
#include "core/config/settings_list.h"
#include "core/objects/popup_object.h"
#include "core/objects/viewer_external.h"
#include "core/protocol/archive_url.h"
#include "core/registry/ebook_key.h"
#include "core/registry/reg_proc.h"
#include "core/search/posting_counts.h"
#include "core/viewer/page_scripts.h"
#include "gtk/base/callback_guard.h"
#include "gtk/base/crash_log.h"
#include "gtk/popup/popup_form.h"
#include "gtk/shell/icon_image.h"
#include "gtk/shell/main_loop.h"
#include "gtk/shell/program_messages.h"
#include "gtk/shell/program_path.h"
#include "gtk/shell/run_file.h"
#include "gtk/shell/script_dialogs.h"

namespace quillet::ebook {
namespace {

// The main and popup panes name the product to the servers of outside pages they open.
pane::PaneSettings product_pane_settings() {
  pane::PaneSettings settings;
  settings.user_agent = pane::kProductUserAgent;
  return settings;
}

using registry::RootKey;
using registry::SharedRegistry;

constexpr const char* kExitUrlOpenedValue = "EBookExitURLOpened";
constexpr const char* kInitPagePath = "Data\\init.html";
// The longest closing waits for the panes to tell their scroll offsets.
constexpr unsigned kLastPagesWaitMs = 500;
// The longest the other start pages wait for the main pane's start page to load, and then for it
// to be painted.
constexpr guint kOtherStartPagesDelayMs = 1000;

}  // namespace

ViewerWindow::ViewerWindow(ViewerOptions options)
    : m_options(std::move(options)), m_app_dir(shell::FolderOf(m_options.exe_path)) {
  init_temp_dir();
}

// What member order cannot say: a window still up is destroyed first, which stores the places,
// withdraws the scheme and closes the archive (on_destroy); the members then go as their
// declaration orders them.
ViewerWindow::~ViewerWindow() {
  if (m_window && !gone()) gtk_widget_destroy(m_window);
}

// Every phase change comes through here. Leaving MainLoading ends the wait for the start page;
// Gone ends every start-page step still due.
void ViewerWindow::enter(viewer::WindowPhase next) {
  assert(viewer::IsLegalMove(m_phase, next) && "illegal window phase move");
  if (m_phase == viewer::WindowPhase::MainLoading || next == viewer::WindowPhase::Gone) stop_waiting_for_main_page();
  if (next == viewer::WindowPhase::Gone) m_other_pages_due.cancel();
  m_phase = next;
}

void ViewerWindow::init_temp_dir() {
  const char* tmp = g_get_tmp_dir();
  m_temp_dir = (tmp && *tmp) ? tmp : "/tmp";
  if (m_temp_dir.back() != '/') m_temp_dir += '/';
  g_mkdir_with_parents(m_temp_dir.c_str(), 0700);
}

// TempExtract writes into a folder of this run, so that what a killed run left is found and swept
// by the next start of the same book. Without it the files go straight into the temporary folder.
void ViewerWindow::make_run_temp_folder() {
  auto folder = objects::RunTempFolder::Create(m_temp_dir, m_ebook_key);
  if (!folder) {
    gtkutil::LogFailure("TempFolder", folder.error());
    return;
  }
  m_run_temp = std::move(*folder);
}

bool ViewerWindow::Create() {
  SetLogShownMenus(m_options.automation);
  auto book = archive::OpenBook(m_options.exe_path);
  if (book && (book->state == archive::BookState::NoContainer || book->state == archive::BookState::DamagedContainer)) {
    shell::ShowContainerMessage(book->state == archive::BookState::DamagedContainer ? shell::ContainerProblem::Damaged
                                                                                    : shell::ContainerProblem::Missing);
    return false;
  }
  build_window();
  if (!book) {
    // The program file could not be read: the window opens, but nothing else is set up.
    gtkutil::LogFailure("ReadProgramFile", book.error());
    return true;
  }
  m_has_container = true;
  create_steps(*book);
  return true;
}

// The remaining start-up steps; the first failure is logged and ends them.
bool ViewerWindow::create_steps(archive::Book& book) {
  m_last_pages.contents_scroll_pending = true;
  m_last_pages.main_scroll_pending = false;
  if (!book.archive) {
    gtkutil::LogFailure("OpenArchive", book.damage);
    return false;
  }
  m_archive = std::move(book.archive);
  apply_cfg();
  configure_panes();
  // window.print() in the main pane gets the same page setup and dialog as the Print command.
  page::RoutePagePrints(m_browser->view(), MainPrintSetup());
  m_archive->SetNotFoundPath(kNotFoundPath);
  open_search_book();
  init_temp_dir();
  make_run_temp_folder();
  UpdateMinWidth();
  m_book_key_due = true;
  m_host->ServeScheme(protocol::ArchiveEntryLoader(*m_archive));
  if (auto restored = RestoreWindowSettings(); !restored) {
    // A damaged placement value ends the start-up steps; the window opens where the windowing
    // system puts it.
    gtkutil::LogFailure("RestoreWindowSettings", restored.error());
    return false;
  }
  load_last_pages();
  restore_zoom();
  return true;
}

// The index is decoded by the first query and kept by the archive for the rest of the run.
void ViewerWindow::open_search_book() {
  archive::ArchiveReader* book = m_archive.get();
  m_search_book->Open([book] { return book->IndexStream(); }, [book](uint32_t entry) { return book->EntryPath(entry); },
                      m_cfg.common.contents_area, m_cfg.search.highlight_enabled);
  m_search_book->SetEntryBytes([book](uint32_t entry) { return book->Extract(book->EntryPath(entry)); });
  m_search_book->SetPostingCounts([book] { return search::ReadPostingCounts(*book); });
  m_search_book->SetMaxBlockOutput(book->MaxBlockOutput());
  // The page shown loses the marks of the last search and gets those of the new one.
  m_search_book->SetHighlightChanged([this] {
    if (m_browser && !gone()) HighlightMainPage({}, true);
  });
}

void ViewerWindow::load_last_pages() {
  bool contents_scroll_pending = m_last_pages.contents_scroll_pending;
  m_last_pages = LastPages(m_ebook_key, m_cfg.brsr.open_last_seen_page_on_startup,
                           m_cfg.contents_bar.open_last_seen_page_on_startup);
  m_last_pages.contents_scroll_pending = contents_scroll_pending;
  m_last_pages.Load();
  // The left panel opens or stays closed as it was, so the main pane has the width its stored
  // offsets were taken at.
  if (auto open = m_last_pages.left_panel_open(); open && m_cfg.contents_bar.enabled && *open != LeftPanelIsOpen()) {
    if (*open) open_left_panel_at_start();
    else
      CloseLeftPanel();
  }
}

// The panes' behaviour reads the configuration when their events come; the navigation rules
// take their settings once it is known.
void ViewerWindow::configure_panes() {
  viewer::NavigationSettings& nav = m_pane_context.navigation;
  nav.browser_open_external = m_cfg.brsr.open_external_pages;
  nav.contents_open_external = m_cfg.contents_bar.open_external_pages;
  nav.contents_bar_disabled = !m_cfg.contents_bar.enabled;
  nav.search_bar_only = m_cfg.contents_bar.search_bar_only;
  nav.contents_area = m_cfg.common.contents_area;
}

void ViewerWindow::attach_pane_behaviour(viewer::Pane role, pane::BrowserPane& pane) {
  if (!m_pane_context.cfg) {
    m_pane_context.cfg = &m_cfg;
    m_pane_context.last_pages = &m_last_pages;
    m_pane_context.find_bar = m_find_bar.get();
    m_pane_context.pane_for = [this](viewer::Pane which) -> pane::BrowserPane* {
      switch (which) {
        case viewer::Pane::Browser: return m_browser.get();
        case viewer::Pane::Contents: return m_contents.get();
        case viewer::Pane::ControlBar: return m_control_bar.get();
        case viewer::Pane::Search: return m_search.get();
      }
      return nullptr;
    };
    m_pane_context.keep_for_pane = [this](viewer::Pane which, const std::string& url) {
      if (!gone() && m_phase != viewer::WindowPhase::Closing) m_kept_navigations[which] = url;
    };
    m_pane_context.run_file = [this](const std::string& url) { RunFile(url); };
    m_pane_context.print_main_page = [this] { PrintMainPage(); };
    m_pane_context.highlight_main_page = [this](pane::BrowserPane&, const std::string& url) {
      HighlightMainPage(url, false);
    };
    m_pane_context.result_opened = [this](const std::string& url) { m_result_opened = url; };
    m_pane_context.reader_command = [this](viewer::ReaderCommand command) { RunReaderCommand(command); };
  }
  m_pane_behaviours.push_back(std::make_unique<PaneBehaviour>(role, pane, m_pane_context));
}

void ViewerWindow::PrintMainPage() {
  if (!m_browser || gone()) return;
  page::PrintPage(m_browser->view(), MainPrintSetup());
}

page::PrintSetup ViewerWindow::MainPrintSetup() const {
  page::PrintSetup setup;
  setup.dialog_title = m_cfg.common.ebook_name.empty() ? shell::kProductTitle : m_cfg.common.ebook_name;
  return setup;
}

void ViewerWindow::build_window() {
  host::WebHostOptions web;
  web.app_name = "ebook";
  web.automation = m_options.automation;
  web.recover_crashed_panes = true;
  web.serve_closing_pages = std::chrono::seconds(2);
  // WebDriver's first browsing context is the main pane; the other panes are listed beside it.
  m_host = std::make_unique<host::WebHost>(
      web, [this](WebKitWebView*) -> scripting::ObjectRef { return std::make_shared<objects::ViewerExternal>(*this); },
      [this]() -> WebKitWebView* { return m_browser ? m_browser->view() : nullptr; });

  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(m_window), shell::kProductTitle);
  if (GdkPixbuf* icon = shell::DecodeStubIcon(StubIconSlot(), kStubIconSlotSize)) {
    shell::SetWindowIcon(GTK_WINDOW(m_window), icon);
    g_object_unref(icon);
  }
  g_signal_connect(m_window, "delete-event", G_CALLBACK(&ViewerWindow::on_delete_event), this);
  g_signal_connect(m_window, "destroy", G_CALLBACK(&ViewerWindow::on_destroy_signal), this);
  g_signal_connect(m_window, "configure-event", G_CALLBACK(&ViewerWindow::on_configure), this);
  gtk_window_set_default_size(GTK_WINDOW(m_window), viewer::kBuiltInOuterWidth, viewer::kBuiltInOuterHeight);
  m_layout = std::make_unique<WindowLayout>(GTK_WINDOW(m_window));
  m_layout->splitter().on_moved = [this] { UpdateMinWidth(); };
  m_layout->bottom_bar().on_click = [this](const std::string& url) { RunFile(url); };
  create_panes();
}

// Only the main pane is made here; the others follow the main pane's start page (see
// OpenStartPages): each view is a page of the one web process, which would otherwise make and
// load them before the init page and the start page.
void ViewerWindow::create_panes() {
  m_browser = m_host->MakePane();
  m_browser->apply_settings(product_pane_settings());
  title_script_dialogs(*m_browser);
  m_find_bar = std::make_unique<page::FindBar>(m_browser->view());
  if (m_options.automation) {
    m_find_bar->on_status = [](const std::string& text) {
      if (!text.empty()) std::fprintf(stderr, "quillet: find: %s\n", text.c_str());
    };
    m_find_bar->on_open_changed = [](bool open) {
      std::fprintf(stderr, "quillet: find: %s\n", open ? "open" : "closed");
    };
  }
  attach_pane_behaviour(viewer::Pane::Browser, *m_browser);
  m_layout->set_main_pane(m_find_bar->widget());
}

void ViewerWindow::create_secondary_panes() {
  if (m_contents || !m_browser || gone()) return;
  m_contents = m_host->MakePane(m_browser.get());
  m_search = m_host->MakePane(m_browser.get());
  m_control_bar = m_host->MakePane(m_browser.get());
  for (auto* p : {m_contents.get(), m_search.get(), m_control_bar.get()}) title_script_dialogs(*p);
  attach_pane_behaviour(viewer::Pane::Contents, *m_contents);
  attach_pane_behaviour(viewer::Pane::Search, *m_search);
  attach_pane_behaviour(viewer::Pane::ControlBar, *m_control_bar);
  m_layout->set_side_panes(m_contents->widget(), m_search->widget(), m_control_bar->widget());
}

void ViewerWindow::Close() {
  if (m_window && !gone()) gtk_window_close(GTK_WINDOW(m_window));
}

// The first show opens the init page; a book without one (a folder packed as it is) opens its
// start pages at once, and a window without a book opens nothing.
void ViewerWindow::Show() {
  gtk_widget_show(m_window);
  if (m_phase != viewer::WindowPhase::Creating) return;
  if (has_init_page()) {
    enter(viewer::WindowPhase::InitPage);
    m_browser->navigate(kInitPageUrl, true);
    ensure_book_key();
  } else if (m_archive) {
    ensure_book_key();
    OpenStartPages();
  }
}

// The book's registry key is made once the first page has been asked for: on a first start this
// creates the registry file, which then runs while the web process starts instead of before it.
// Pages reach the registry only from the main loop, which has not run yet. Reading the placement
// and the last pages before needs no file: nothing stored is read as nothing stored.
void ViewerWindow::ensure_book_key() {
  if (!m_book_key_due) return;
  m_book_key_due = false;
  if (auto ensured = registry::EnsureEBookKey(SharedRegistry::Instance(), m_ebook_key); !ensured)
    gtkutil::LogFailure("EnsureEBookKey", ensured.error());
}

bool ViewerWindow::has_init_page() { return m_archive && m_archive->FindEntry(kInitPagePath).has_value(); }

void ViewerWindow::ProcessMessages() { shell::PumpPendingEvents(); }

// The main pane's start page is asked for at once. The other panes are made and loaded after it
// has loaded and painted its first frame, or when it takes longer than kOtherStartPagesDelayMs to
// load or then to paint: until then their pages would take the one web process's time from the
// page the reader looks at. A closing window opens nothing.
void ViewerWindow::OpenStartPages() {
  if (!m_browser || m_phase == viewer::WindowPhase::Closing || gone()) return;
  // Watching starts before the navigation: the start page may load in another web process, whose
  // events can arrive while messages are pumped below. Once the other pages are due, they come.
  if (!m_other_pages_due.pending()) {
    enter(viewer::WindowPhase::MainLoading);
    m_main_load_started = false;
    m_main_load.connect(m_browser->view(), "load-changed", G_CALLBACK(&ViewerWindow::on_main_load_changed), this);
    m_wait_limit.after(std::chrono::milliseconds(kOtherStartPagesDelayMs), [this] { schedule_other_start_pages(); });
  }
  const std::string& last_main = m_last_pages.main().page;
  if (m_cfg.brsr.open_last_seen_page_on_startup && !last_main.empty()) {
    m_last_pages.main_scroll_pending = true;
    m_browser->navigate(last_main);
  } else {
    m_browser->navigate(m_cfg.common.start_file);
  }
  ProcessMessages();
}

void ViewerWindow::stop_waiting_for_main_page() {
  m_wait_limit.cancel();
  m_main_load.disconnect();
  m_paint_wait.reset();
}

// The main pane's load events: the start page's own start, then its end; the init page's end,
// which may come after the start page was asked for, does not count. Once loaded, the page is
// asked for its first painted frame: the view's own draw signal comes sooner, often while it still
// shows what it had (by a third of a second on a first start), and side panes started then delay
// the page's first paint.
void ViewerWindow::on_main_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<ViewerWindow*>(data);
  gtkutil::guarded_void("start pages", [&] {
    if (event == WEBKIT_LOAD_STARTED) {
      self->m_main_load_started = true;
    } else if (event == WEBKIT_LOAD_FINISHED && self->m_main_load_started && !self->m_paint_wait) {
      self->wait_for_main_paint();
    }
  });
}

// The limit starts again for the paint; an answer that comes after the wait ended is ignored.
void ViewerWindow::wait_for_main_paint() {
  m_paint_wait = std::make_shared<bool>(true);
  m_wait_limit.after(std::chrono::milliseconds(kOtherStartPagesDelayMs), [this] { schedule_other_start_pages(); });
  std::weak_ptr<bool> waiting = m_paint_wait;
  m_browser->when_painted([this, waiting](bool) {
    if (waiting.lock()) schedule_other_start_pages();
  });
}

// The other panes open from the main loop rather than inside a signal, since loading pumps events.
void ViewerWindow::schedule_other_start_pages() {
  if (m_phase != viewer::WindowPhase::MainLoading) return;
  stop_waiting_for_main_page();
  if (m_other_pages_due.pending()) return;
  m_other_pages_due.at_idle([this] { open_other_start_pages(); });
}

void ViewerWindow::open_other_start_pages() {
  if (!m_browser || m_phase != viewer::WindowPhase::MainLoading) return;
  enter(viewer::WindowPhase::SidePanes);
  create_secondary_panes();
  if (m_cfg.contents_bar.enabled) {
    if (!m_cfg.contents_bar.search_bar_only) {
      const std::string& last_left = m_last_pages.left().page;
      bool last = m_cfg.contents_bar.open_last_seen_page_on_startup && !last_left.empty();
      m_contents->navigate(start_page_of(viewer::Pane::Contents, last ? last_left : m_cfg.common.contents_file));
      ProcessMessages();
      if (gone()) return;
    }
    m_search->navigate(kSearchPageUrl);
    ProcessMessages();
    if (gone()) return;
  }
  m_control_bar->navigate(start_page_of(viewer::Pane::ControlBar, kControlBarPageUrl));
}

std::string ViewerWindow::start_page_of(viewer::Pane pane, const std::string& start_page) {
  auto kept = m_kept_navigations.find(pane);
  if (kept == m_kept_navigations.end()) return start_page;
  std::string url = std::move(kept->second);
  m_kept_navigations.erase(kept);
  // The stored offsets belong to the stored page, not to the one asked for instead.
  if (pane == viewer::Pane::Contents) m_last_pages.contents_scroll_pending = false;
  return url;
}

// The popup's pane shares the panes' web process and script bridge; its window is made when a page
// first shows or hides it.
std::shared_ptr<popup::PopupForm> ViewerWindow::popup_window() {
  if (m_popup || !m_browser) return m_popup;
  auto make_pane = [this] {
    auto pane = m_host->MakePane(m_browser.get());
    pane->apply_settings(product_pane_settings());
    pane->set_zoom(m_zoom);
    title_script_dialogs(*pane);
    return pane;
  };
  // The popup's documents get all ten hooks, as the contents pane's do, whatever the book says.
  m_popup = std::make_shared<popup::PopupForm>(make_pane, viewer::HookBlock(viewer::Pane::Contents, {}));
  return m_popup;
}

// Alerts, confirms and prompts of the book's pages carry the book's name, not the page address.
void ViewerWindow::title_script_dialogs(pane::BrowserPane& pane) {
  shell::ShowScriptDialogsTitled(pane.view(), [this] { return m_cfg.common.ebook_name; });
}

// An address no program opens is named to the reader, with an offer to copy it.
void ViewerWindow::RunFile(const std::string& path_or_url) {
  if (shell::RunFile(path_or_url) || gone() || m_phase == viewer::WindowPhase::Closing || !m_window) return;
  ShowUnopenedAddress(GTK_WINDOW(m_window),
                      m_cfg.common.ebook_name.empty() ? shell::kProductTitle : m_cfg.common.ebook_name, path_or_url);
}

Result<Bytes> ViewerWindow::ExtractEntry(std::string_view archive_path) {
  if (!m_archive) return make_error(ErrorCode::NotFound, "the book archive is not open");
  return m_archive->Extract(archive_path);
}

scripting::ObjectRef ViewerWindow::CreateSubObject(objects::SubObject which) {
  switch (which) {
    case objects::SubObject::Search: return std::make_shared<objects::SearchObject>(m_search_book);
    case objects::SubObject::Popup: return std::make_shared<objects::PopupObject>(popup_window());
    case objects::SubObject::Dialogs:
    case objects::SubObject::Common:
    case objects::SubObject::ControlBar:
      if (!m_objects) m_objects = std::make_unique<ViewerObjects>(*this);
      return m_objects->Create(which);
  }
  return nullptr;
}

// Closing opens the exit address, once per user when the book asks for that.
void ViewerWindow::on_close() {
  if (!m_has_container || m_cfg.misc.ebook_exit_url.empty()) return;
  auto& reg = SharedRegistry::Instance();
  bool opened_before = false;
  if (m_cfg.misc.ebook_exit_url_once && reg.RegValuePresent(RootKey::CurrentUser, m_ebook_key, kExitUrlOpenedValue)) {
    auto value = reg.ReadRegInt(RootKey::CurrentUser, m_ebook_key, kExitUrlOpenedValue);
    opened_before = value && *value == 1;
  }
  if (opened_before) return;
  RunFile(m_cfg.misc.ebook_exit_url);
  if (auto key = reg.EnsureRegKey(RootKey::CurrentUser, m_ebook_key); key && *key)
    (void)reg.WriteRegInt(RootKey::CurrentUser, m_ebook_key, kExitUrlOpenedValue, 1);
}

void ViewerWindow::on_destroy() {
  enter(viewer::WindowPhase::Gone);
  if (m_popup && m_popup->window()) gtk_widget_hide(GTK_WIDGET(m_popup->window()));
  if (m_has_container) {
    m_last_pages.Save();
    // The scheme is withdrawn before the archive closes, so no request can reach a freed archive.
    m_host->WithdrawScheme();
    m_search_book->Close();
    m_archive.reset();
    gtkutil::guarded_void("SaveWindowSettings", [&] { SaveWindowSettings(); });
    gtkutil::guarded_void("SaveZoom", [&] { save_zoom(); });
  }
  gtk_main_quit();
}

// Closing opens the exit address, then reads the panes' places; the window is destroyed once they
// are in, or after kLastPagesWaitMs at the latest.
gboolean ViewerWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<ViewerWindow*>(data);
  if (self->gone()) return FALSE;
  if (self->m_phase == viewer::WindowPhase::Closing) return TRUE;
  self->enter(viewer::WindowPhase::Closing);
  gtkutil::guarded_void("FormClose", [&] { self->on_close(); });
  bool waiting = gtkutil::guarded(
      "SaveLastPages",
      [&] {
        if (!self->m_has_container) return false;
        self->m_last_pages.Capture(self->m_browser.get(), self->m_contents.get(), self->LeftPanelIsOpen(),
                                   kLastPagesWaitMs, [self] {
                                     if (self->m_window && !self->gone()) gtk_widget_destroy(self->m_window);
                                   });
        return true;
      },
      false);
  // Not waiting, or the places were in at once (and the window is gone): the close goes on.
  return waiting && !self->gone() ? TRUE : FALSE;
}

gboolean ViewerWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  gtkutil::guarded_void("configure", [&] { static_cast<ViewerWindow*>(data)->note_frame(); });
  return FALSE;
}

void ViewerWindow::on_destroy_signal(GtkWidget*, gpointer data) {
  gtkutil::guarded_void("FormDestroy", [&] { static_cast<ViewerWindow*>(data)->on_destroy(); });
}

}  // namespace quillet::ebook
