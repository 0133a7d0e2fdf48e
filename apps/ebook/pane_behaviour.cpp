// PaneBehaviour: what the book window does with one of its panes.
#include "apps/ebook/pane_behaviour.h"

#include <gdk/gdkkeysyms.h>

#include <cstdio>
#include <stdexcept>

#include "apps/ebook/viewer_window.h"
#include "core/protocol/archive_url.h"
#include "core/viewer/context_menu_model.h"
#include "core/viewer/key_filter.h"
#include "core/viewer/page_scripts.h"
#include "gtk/base/callback_guard.h"
#include "gtk/base/crash_log.h"
#include "gtk/bridge/script_bridge.h"
#include "gtk/page/document_hooks.h"
#include "gtk/page/navigation_router.h"
#include "gtk/page/pane_menu.h"

namespace quillet::ebook {
namespace {

using viewer::Pane;

bool g_log_menus = false;

viewer::HookSettings hook_settings(const config::BrowserConfig& brsr) {
  viewer::HookSettings s;
  s.disable_dragging = brsr.disable_dragging;
  s.disable_selection = brsr.disable_selection;
  s.disable_cut = brsr.disable_cut;
  s.disable_copy = brsr.disable_copy;
  s.disable_paste = brsr.disable_paste;
  s.disable_print = brsr.disable_print;
  return s;
}

std::optional<pane::DocCommand> doc_command(viewer::MenuCommand command) {
  switch (command) {
    case viewer::MenuCommand::Cut: return pane::DocCommand::Cut;
    case viewer::MenuCommand::Copy: return pane::DocCommand::Copy;
    case viewer::MenuCommand::Paste: return pane::DocCommand::Paste;
    case viewer::MenuCommand::SelectAll: return pane::DocCommand::SelectAll;
    case viewer::MenuCommand::Print: return pane::DocCommand::Print;
    default: return std::nullopt;
  }
}

viewer::KeyPress key_press(const GdkEventKey& event) {
  viewer::KeyPress press;
  guint key = gdk_keyval_to_lower(event.keyval);
  press.key = key == GDK_KEY_n    ? viewer::KeyName::N
              : key == GDK_KEY_f  ? viewer::KeyName::F
              : key == GDK_KEY_F5 ? viewer::KeyName::F5
                                  : viewer::KeyName::Other;
  press.ctrl = event.state & GDK_CONTROL_MASK;
  press.alt = event.state & GDK_MOD1_MASK;
  return press;
}

// With QUILLET_TIMING_LOG set, the book logs on the monotonic clock when a mouse button is
// released over a pane (the click, as the window gets it from the display), when a pane's
// navigation comes to its rules and when a pane's document has loaded, so that the navigation
// benchmark times a click to the page it loads in one process on one clock. Unset, no handler is
// connected and nothing is logged.
bool timing_log() {
  static const bool on = g_getenv("QUILLET_TIMING_LOG") != nullptr;
  return on;
}

const char* pane_name(Pane pane) {
  switch (pane) {
    case Pane::Browser: return "main";
    case Pane::Contents: return "contents";
    case Pane::ControlBar: return "controlbar";
    case Pane::Search: return "search";
  }
  return "";
}

gboolean log_click(GtkWidget*, GdkEventButton*, gpointer role) {
  std::fprintf(stderr, "quillet: timing: %s click %" G_GINT64_FORMAT "\n",
               pane_name(static_cast<Pane>(GPOINTER_TO_INT(role))), g_get_monotonic_time());
  return FALSE;
}

void log_refused(const Error& error) {
  gtkutil::LogException("BrowserPopup", std::make_exception_ptr(std::runtime_error(error.describe())));
}

}  // namespace

void SetLogShownMenus(bool log) { g_log_menus = log; }

PaneBehaviour::PaneBehaviour(Pane role, pane::BrowserPane& pane, const PaneContext& context)
    : m_role(role), m_pane(pane), m_context(context) {
  const PaneContext* ctx = &m_context;
  page::RouteNavigations(
      m_pane,
      [role, ctx](const std::string& url) {
        if (timing_log())
          std::fprintf(stderr, "quillet: timing: %s route %" G_GINT64_FORMAT " %s\n", pane_name(role),
                       g_get_monotonic_time(), url.c_str());
        viewer::NavigationDecision d = viewer::DecideNavigation(role, url, ctx->navigation);
        switch (d.action) {
          case viewer::NavigationAction::Proceed: return page::Route{page::RouteAction::Proceed};
          case viewer::NavigationAction::Cancel: return page::Route{page::RouteAction::Cancel};
          case viewer::NavigationAction::OpenOutside: return page::Route{page::RouteAction::OpenOutside};
          case viewer::NavigationAction::MoveToPane:
            if (role == Pane::Search && d.target == Pane::Browser && ctx->result_opened) ctx->result_opened(url);
            return page::Route{page::RouteAction::MoveTo, ctx->pane_for(d.target)};
        }
        return page::Route{};
      },
      ctx->run_file);
  m_pane.on_document_complete = [this](const std::string& url) { document_complete(url); };
  m_pane.on_key = [this](const GdkEventKey& event) { return key(event); };
  m_pane.on_context_menu = [this](int x, int y) { return context_menu(x, y); };
  if (timing_log())
    m_click_logger = g_signal_connect(m_pane.widget(), "button-release-event", G_CALLBACK(log_click),
                                      GINT_TO_POINTER(static_cast<int>(role)));
  if (role == Pane::Browser) {
    m_pane.on_command_state_change = [this](pane::HistoryCommand c, bool enabled) {
      history_state_changed(c, enabled);
    };
  }
}

PaneBehaviour::~PaneBehaviour() {
  *m_alive = false;
  if (m_click_logger && g_signal_handler_is_connected(m_pane.widget(), m_click_logger))
    g_signal_handler_disconnect(m_pane.widget(), m_click_logger);
  m_pane.on_before_navigate = nullptr;
  m_pane.on_document_complete = nullptr;
  m_pane.on_key = nullptr;
  m_pane.on_context_menu = nullptr;
  m_pane.on_command_state_change = nullptr;
}

void PaneBehaviour::run_hooks() {
  std::string block = viewer::HookBlock(m_role, hook_settings(m_context.cfg->brsr));
  if (block.empty()) return;
  page::RunDocumentHooks(m_pane, block);
  if (m_role == Pane::Browser) {
    std::string style = viewer::SelectionStyleScript(hook_settings(m_context.cfg->brsr));
    if (!style.empty()) m_pane.run_script(style);
  }
}

void PaneBehaviour::document_complete(const std::string& url) {
  if (timing_log())
    std::fprintf(stderr, "quillet: timing: %s loaded %" G_GINT64_FORMAT " %s\n", pane_name(m_role),
                 g_get_monotonic_time(), url.c_str());
  switch (m_role) {
    case Pane::Browser: main_document_complete(url); break;
    case Pane::Contents: contents_document_complete(url); break;
    case Pane::ControlBar:
    case Pane::Search: run_hooks(); break;
  }
}

// Scroll restore, hooks, search highlighting, then the contents page learns the path. The init
// page completes after it asked for the start pages, so it neither takes nor clears the stored
// offsets meant for the page that follows it.
void PaneBehaviour::main_document_complete(const std::string& url) {
  LastPages& last = *m_context.last_pages;
  bool init_page = protocol::SameUrl(url, kInitPageUrl);
  if (last.main_scroll_pending && last.main_enabled() && !init_page)
    m_pane.run_script(viewer::ScrollRestoreScript(last.main().scroll_x, last.main().scroll_y));
  run_hooks();
  if (m_context.highlight_main_page) m_context.highlight_main_page(m_pane, url);
  if (!init_page) last.main_scroll_pending = false;
  if (pane::BrowserPane* contents = m_context.pane_for(Pane::Contents))
    bridge::CallPageScript(contents->view(), viewer::OpenPageCall(viewer::OpenPagePath(url)));
}

// A contents page also learns the main pane's path as soon as it has loaded: the contents pane
// loads after the main pane's start page, so its page would otherwise not know which page is
// shown until the reader opens another one.
void PaneBehaviour::contents_document_complete(const std::string&) {
  LastPages& last = *m_context.last_pages;
  if (last.contents_scroll_pending && last.left_enabled())
    m_pane.run_script(viewer::ScrollRestoreScript(last.left().scroll_x, last.left().scroll_y));
  run_hooks();
  last.contents_scroll_pending = false;
  pane::BrowserPane* main = m_context.pane_for(Pane::Browser);
  if (main && !main->location().empty())
    bridge::CallPageScript(m_pane.view(), viewer::OpenPageCall(viewer::OpenPagePath(main->location())));
}

void PaneBehaviour::history_state_changed(pane::HistoryCommand command, bool enabled) {
  pane::BrowserPane* bar = m_context.pane_for(Pane::ControlBar);
  if (!bar || !bar->visible()) return;
  bridge::CallPageScript(bar->view(), command == pane::HistoryCommand::Forward ? viewer::ForwardStateCall(enabled)
                                                                               : viewer::BackStateCall(enabled));
}

// The find shortcut goes to the page first, so a page with a Ctrl+F of its own keeps it. The
// engine hands a press the page left alone back to the view with the same time stamp; that
// second sight opens the find bar. The engine must still see the press it handed back (it would
// otherwise pass the next key over the page), and the bar takes the focus only once the press is
// done with, so the bar opens from an idle callback.
bool PaneBehaviour::key(const GdkEventKey& event) {
  viewer::KeySettings settings{m_context.cfg->brsr.disable_ctrl_keys, m_context.cfg->brsr.disable_alt_keys};
  viewer::KeyPress press = key_press(event);
  if (viewer::StopsKey(m_role, press, settings)) return true;
  if (!m_context.find_bar || !viewer::OpensFindBar(m_role, press, settings)) return false;
  if (m_find_key_time != event.time) {
    m_find_key_time = event.time;
    return false;
  }
  m_find_key_time.reset();
  struct Opener {
    std::weak_ptr<bool> alive;
    page::FindBar* bar;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* opener = static_cast<Opener*>(data);
        gtkutil::guarded_void("find", [&] {
          if (auto alive = opener->alive.lock(); alive && *alive) opener->bar->Open();
        });
        return G_SOURCE_REMOVE;
      },
      new Opener{m_alive, m_context.find_bar}, [](gpointer data) { delete static_cast<Opener*>(data); });
  return false;
}

// The engine's own menu never shows; only the main pane has a menu of its own.
bool PaneBehaviour::context_menu(int root_x, int root_y) {
  if (m_role != Pane::Browser) return true;
  auto entries = viewer::BuildContextMenu(m_context.cfg->brsr_context);
  if (entries.empty()) {
    if (g_log_menus) std::fprintf(stderr, "quillet: context menu: none\n");
    return true;
  }
  std::vector<page::PaneMenuItem> items;
  for (const auto& entry : entries) {
    page::PaneMenuItem item;
    item.separator = entry.separator;
    item.id = static_cast<int>(entry.command);
    item.label = entry.caption;
    if (!entry.separator) item.state_of = doc_command(entry.command);
    items.push_back(std::move(item));
  }
  std::weak_ptr<bool> alive = m_alive;
  page::ShowPaneMenu(
      m_pane, std::move(items), root_x, root_y,
      [this, alive](int id) {
        if (alive.lock() && *alive.lock()) menu_command(id);
      },
      [](const std::vector<page::ShownMenuItem>& shown) {
        if (!g_log_menus) return;
        std::string line;
        for (const auto& item : shown) {
          if (!line.empty()) line += " | ";
          line += item.separator ? "---" : item.label + (item.enabled ? "" : " (disabled)");
        }
        std::fprintf(stderr, "quillet: context menu: %s\n", line.c_str());
      });
  return true;
}

void PaneBehaviour::menu_command(int id) {
  const config::CommonConfig& common = m_context.cfg->common;
  auto command = static_cast<viewer::MenuCommand>(id);
  switch (command) {
    case viewer::MenuCommand::Cut:
    case viewer::MenuCommand::Copy:
    case viewer::MenuCommand::Paste:
    case viewer::MenuCommand::SelectAll:
      if (m_pane.location().empty()) return;
      m_pane.exec_command(*doc_command(command), [](Status status) {
        if (!status) log_refused(status.error());
      });
      return;
    case viewer::MenuCommand::Find:
      if (m_context.find_bar) m_context.find_bar->Open();
      return;
    case viewer::MenuCommand::Print:
      if (m_context.print_main_page) m_context.print_main_page();
      return;
    case viewer::MenuCommand::Homepage: m_context.run_file(common.homepage); return;
    case viewer::MenuCommand::Contact: m_context.run_file(common.contact); return;
    case viewer::MenuCommand::Quillet:
      m_context.run_file(common.quillet_homepage.empty() ? config::kVendorHomepage : common.quillet_homepage);
      return;
  }
}

}  // namespace quillet::ebook
