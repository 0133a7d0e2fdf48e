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

viewer::KeyName key_name(guint keyval) {
  switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_n: return viewer::KeyName::N;
    case GDK_KEY_f: return viewer::KeyName::F;
    case GDK_KEY_F5: return viewer::KeyName::F5;
    case GDK_KEY_p: return viewer::KeyName::P;
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add: return viewer::KeyName::Plus;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract: return viewer::KeyName::Minus;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert: return viewer::KeyName::Zero;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return viewer::KeyName::Left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return viewer::KeyName::Right;
    default: return viewer::KeyName::Other;
  }
}

viewer::KeyPress key_press(const GdkEventKey& event) {
  viewer::KeyPress press;
  press.key = key_name(event.keyval);
  press.ctrl = event.state & GDK_CONTROL_MASK;
  press.alt = event.state & GDK_MOD1_MASK;
  return press;
}

viewer::KeySettings key_settings(const config::BrowserConfig& brsr) {
  return {brsr.disable_ctrl_keys, brsr.disable_alt_keys, brsr.disable_print};
}

// The mouse's back and forward buttons, as X numbers them.
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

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
            if (pane::BrowserPane* target = ctx->pane_for(d.target))
              return page::Route{page::RouteAction::MoveTo, target};
            // The side panes are made once the start page has drawn: a navigation for one of
            // them waits until it exists.
            if (ctx->keep_for_pane) ctx->keep_for_pane(d.target, url);
            return page::Route{page::RouteAction::Cancel};
        }
        return page::Route{};
      },
      ctx->run_file);
  m_pane.on_document_complete = [this](const std::string& url) { document_complete(url); };
  m_pane.on_key = [this](const GdkEventKey& event) { return key(event); };
  if (role == Pane::Browser) {
    m_pane.on_scroll = [this](const GdkEventScroll& event) { return scroll(event); };
    m_pane.on_button = [this](const GdkEventButton& event) { return button(event); };
  }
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
  m_pane.on_scroll = nullptr;
  m_pane.on_button = nullptr;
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

// The reader's shortcuts (find, zoom, history, print) go to the page first, so a page with a
// Ctrl+F of its own keeps it. The engine hands a press the page left alone back to the view with
// the same time stamp; that second sight carries out the command. The engine must still see the
// press it handed back (it would otherwise pass the next key over the page), and the find bar
// takes the focus only once the press is done with, so the command runs from the main loop.
bool PaneBehaviour::key(const GdkEventKey& event) {
  viewer::KeySettings settings = key_settings(m_context.cfg->brsr);
  viewer::KeyPress press = key_press(event);
  if (viewer::StopsKey(m_role, press, settings)) return true;
  std::optional<viewer::ReaderCommand> command = viewer::ReaderKeyCommand(m_role, press, settings);
  if (!command || !m_context.reader_command) return false;
  if (*command == viewer::ReaderCommand::Back || *command == viewer::ReaderCommand::Forward) {
    // The engine does not hand Alt with an arrow back to the view: history steps are the
    // window's at once, as the mouse buttons' are.
    m_command_due.at_idle([this, command = *command] { m_context.reader_command(command); });
    return true;
  }
  if (m_command_key_time != event.time) {
    m_command_key_time = event.time;
    return false;
  }
  m_command_key_time.reset();
  m_command_due.at_idle([this, command = *command] { m_context.reader_command(command); });
  return false;
}

// Ctrl with the wheel zooms the main pane's page instead of scrolling it; smooth scrolling adds
// up its small steps until they make a whole one.
bool PaneBehaviour::scroll(const GdkEventScroll& event) {
  viewer::KeySettings settings = key_settings(m_context.cfg->brsr);
  if (!m_context.reader_command || !viewer::WheelZooms(m_role, event.state & GDK_CONTROL_MASK, settings)) return false;
  double steps = 0;
  switch (event.direction) {
    case GDK_SCROLL_UP: steps = 1; break;
    case GDK_SCROLL_DOWN: steps = -1; break;
    case GDK_SCROLL_SMOOTH:
      m_wheel_zoom -= event.delta_y;
      if (m_wheel_zoom >= 1 || m_wheel_zoom <= -1) {
        steps = m_wheel_zoom > 0 ? 1 : -1;
        m_wheel_zoom = 0;
      }
      break;
    default: return true;
  }
  if (steps > 0) m_context.reader_command(viewer::ReaderCommand::ZoomIn);
  else if (steps < 0)
    m_context.reader_command(viewer::ReaderCommand::ZoomOut);
  return true;
}

// The mouse's back and forward buttons step through the main pane's history as the control
// bar's buttons do.
bool PaneBehaviour::button(const GdkEventButton& event) {
  if (m_role != Pane::Browser || !m_context.reader_command || event.type != GDK_BUTTON_PRESS) return false;
  if (event.button == kBackButton) m_context.reader_command(viewer::ReaderCommand::Back);
  else if (event.button == kForwardButton)
    m_context.reader_command(viewer::ReaderCommand::Forward);
  else
    return false;
  return true;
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
