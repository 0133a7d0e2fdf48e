// The viewer's Common, Dialogs and ControlBar objects and the window they act on.
//
// A page calling a member keeps its web process, and with it every pane of the window, blocked
// until the member answers. So members that need a page's document or the engine's print
// machinery answer first and do that work afterwards: the main page's text is read by a script
// that runs once the web process is free again, and the print dialog opens from an idle callback.
#include "apps/ebook/viewer_objects.h"

#include <memory>

#include "apps/ebook/viewer_window.h"
#include "core/objects/common_object.h"
#include "core/objects/dialogs_object.h"
#include "core/objects/hit_highlight.h"
#include "core/registry/reg_proc.h"
#include "gtk/base/callback_guard.h"
#include "gtk/highlight/highlighter.h"
#include "gtk/page/print_page.h"
#include "gtk/shell/main_loop_task.h"
#include "gtk/speech/page_text.h"
#include "gtk/speech/speech_voice.h"

namespace quillet::ebook {
namespace {

// The print dialog over the main page, once the calling page has its answer. Holds the view and
// the window until then.
struct PrintJob {
  WebKitWebView* view;  // own reference
  GtkWindow* parent;    // own reference
  page::PrintSetup setup;
  ~PrintJob() {
    g_object_unref(view);
    g_object_unref(parent);
  }
};

}  // namespace

// A page opened from the result list scrolls to its first hit, marked or not; any other page is
// only marked. Called for every completed main page (after_search false) and after every query
// (after_search true), when the old marks of the page shown must go even if no new ones come.
void ViewerWindow::HighlightMainPage(const std::string& url, bool after_search) {
  const search::HighlightState& state = m_search_book->Highlight();
  objects::HighlightRequest request;
  request.mark = objects::PageGetsHighlights(state, LeftPanelIsOpen() && SearchPaneSelected());
  request.scroll = !after_search && !state.words.empty() && !m_result_opened.empty() && url == m_result_opened;
  if (!after_search) m_result_opened.clear();
  if (!request.mark && !request.scroll && !after_search) return;
  highlight::HighlightPage(MainView(), objects::HitMarks(state, m_cfg.search), request);
}

ViewerObjects::ViewerObjects(ViewerWindow& window)
    : m_window(window), m_choosers([&window] { return window.Toplevel(); }) {}

ViewerObjects::~ViewerObjects() { *m_alive = false; }

objects::ObjectRef ViewerObjects::Create(objects::SubObject which) {
  switch (which) {
    case objects::SubObject::Common:
      return std::make_shared<objects::CommonObject>(objects::BookTextsFrom(m_window.Config()));
    case objects::SubObject::Dialogs: return std::make_shared<objects::DialogsObject>(m_choosers);
    case objects::SubObject::ControlBar:
      if (!m_bookmarks)
        m_bookmarks = std::make_shared<objects::Bookmarks>(registry::SharedRegistry::Instance(), m_window.EBookKey());
      return std::make_shared<objects::ControlBarObject>(
          objects::ControlBarSettingsFrom(m_window.Config()), this, &speech::ProcessVoiceSlot(),
          [this](const std::string& url) { m_window.RunFile(url); }, m_bookmarks);
    case objects::SubObject::Search:
    case objects::SubObject::Popup: return nullptr;
  }
  return nullptr;
}

void ViewerObjects::OpenLeftPanel() { m_window.OpenLeftPanel(); }
void ViewerObjects::CloseLeftPanel() { m_window.CloseLeftPanel(); }
void ViewerObjects::SelectSearchPane() { m_window.SelectSearchPane(); }
void ViewerObjects::SelectContentsPane() { m_window.SelectContentsPane(); }
void ViewerObjects::NotifySearchOpen() { m_window.NotifySearchOpen(); }
void ViewerObjects::NotifySearchClose() { m_window.NotifySearchClose(); }
bool ViewerObjects::LeftPanelShown() const { return m_window.LeftPanelIsOpen(); }
bool ViewerObjects::SearchPaneVisible() const { return m_window.SearchPaneSelected(); }

// The main pane's own history steps skip the pages it keeps out of its history (the init page).
Status ViewerObjects::GoBack() {
  pane::BrowserPane* main = m_window.MainPane();
  if (!main || !main->can_go_back())
    return make_error(ErrorCode::Unsupported, "There is no previous page to go back to");
  return main->go_back();
}

Status ViewerObjects::GoForward() {
  pane::BrowserPane* main = m_window.MainPane();
  if (!main || !main->can_go_forward())
    return make_error(ErrorCode::Unsupported, "There is no next page to go forward to");
  return main->go_forward();
}

Status ViewerObjects::PrintMainPage() {
  WebKitWebView* view = m_window.MainView();
  GtkWindow* parent = m_window.Toplevel();
  if (!view || !parent) return make_error(ErrorCode::Unsupported, "The book has no page to print");
  std::shared_ptr<PrintJob> job(
      new PrintJob{WEBKIT_WEB_VIEW(g_object_ref(view)), GTK_WINDOW(g_object_ref(parent)), m_window.MainPrintSetup()});
  shell::PostToMainLoop("PrintExec", [job] {
    if (gtk_widget_get_parent(GTK_WIDGET(job->view))) page::PrintPage(job->view, job->setup);
  });
  return {};
}

void ViewerObjects::ReadMainPageText(std::function<void(objects::PageText)> done) {
  WebKitWebView* view = m_window.MainView();
  if (!view) return;
  speech::ReadPageText(view, std::move(done));
}

std::optional<objects::ShownPage> ViewerObjects::MainPage() const {
  WebKitWebView* view = m_window.MainView();
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (!uri || !*uri) return std::nullopt;
  const char* title = webkit_web_view_get_title(view);
  return objects::ShownPage{uri, title ? title : ""};
}

Status ViewerObjects::OpenInMainPane(const std::string& location) {
  pane::BrowserPane* main = m_window.MainPane();
  if (!main) return make_error(ErrorCode::Unsupported, "The book has no main pane");
  main->navigate(location);
  return {};
}

void ViewerObjects::FocusSearchPane() {
  if (WebKitWebView* search = m_window.SearchView()) gtk_widget_grab_focus(GTK_WIDGET(search));
}

// The menu takes the pointer and the keyboard, which must wait until the calling page's call has
// been answered.
struct ViewerObjects::MenuRequest {
  ViewerObjects* objects;
  std::weak_ptr<bool> alive;
  objects::MenuAnchor anchor;
  objects::BookmarksMenuModel model;
  std::function<Status(objects::BookmarkChoice)> chosen;
};

gboolean ViewerObjects::show_menu_when_idle(gpointer data) {
  std::unique_ptr<MenuRequest> request(static_cast<MenuRequest*>(data));
  gtkutil::guarded_void("BookmarksMenu", [&] {
    auto alive = request->alive.lock();
    if (!alive || !*alive) return;
    WebKitWebView* bar = request->objects->m_window.ControlBarView();
    if (!bar || !gtk_widget_get_realized(GTK_WIDGET(bar))) return;
    request->objects->m_bookmarks_menu.Show(GTK_WIDGET(bar), request->anchor, std::move(request->model),
                                            std::move(request->chosen));
  });
  return G_SOURCE_REMOVE;
}

void ViewerObjects::ShowBookmarksMenu(const objects::MenuAnchor& anchor, objects::BookmarksMenuModel model,
                                      std::function<Status(objects::BookmarkChoice)> chosen) {
  g_idle_add(&show_menu_when_idle, new MenuRequest{this, m_alive, anchor, std::move(model), std::move(chosen)});
}

}  // namespace quillet::ebook
