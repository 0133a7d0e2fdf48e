/*
 * Takes a page from attached to closing to released. Destroying a view fires its weak reference,
 * which moves the page to the closing map and starts a timer; the page is released when that timer
 * fires or ServeClosing ends the wait. Detaching an attached view skips the closing stage.
 */
#include "gtk/bridge/served_pages.h"

#include <algorithm>
#include <utility>

#include "gtk/base/callback_guard.h"

namespace quillet::bridge {
namespace {

// How long a page whose view was destroyed may still call, so that its unload handlers reach us.
constexpr guint kClosingGraceMs = 5000;

}  // namespace

ServedPages::ServedPages(ReleasePage release) : m_release(std::move(release)) {}

ServedPages::~ServedPages() {
  // The weak references and timers carry pointers to this object, so they must go before it does;
  // no page is released here.
  for (auto& [page, view] : m_views) g_object_weak_unref(G_OBJECT(view), &ServedPages::view_gone, this);
  m_views.clear();
  for (auto& [page, timer] : m_closing) g_source_remove(timer);
  m_closing.clear();
}

void ServedPages::Attach(WebKitWebView* view) {
  uint64_t page = webkit_web_view_get_page_id(view);
  // A second weak reference for the same view would outlive Detach, which removes just one.
  if (m_views.count(page)) return;
  m_views[page] = view;
  g_object_weak_ref(G_OBJECT(view), &ServedPages::view_gone, this);
}

void ServedPages::Detach(WebKitWebView* view) {
  uint64_t page = webkit_web_view_get_page_id(view);
  auto found = m_views.find(page);
  if (found == m_views.end()) return;
  g_object_weak_unref(G_OBJECT(view), &ServedPages::view_gone, this);
  m_views.erase(found);
  m_release(page);
}

WebKitWebView* ServedPages::Attached(uint64_t page) const {
  auto found = m_views.find(page);
  return found == m_views.end() ? nullptr : found->second;
}

// The page's unload handlers may still call for a while; then what it held is released.
void ServedPages::begin_closing(uint64_t page) {
  struct Grace {
    ServedPages* self;
    uint64_t page;
  };
  guint timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kClosingGraceMs,
      [](gpointer data) -> gboolean {
        auto* grace = static_cast<Grace*>(data);
        gtkutil::guarded_void("bridge page closed", [&] {
          grace->self->m_closing.erase(grace->page);
          grace->self->m_release(grace->page);
        });
        return G_SOURCE_REMOVE;
      },
      new Grace{this, page}, [](gpointer data) { delete static_cast<Grace*>(data); });
  if (auto old = m_closing.find(page); old != m_closing.end()) g_source_remove(old->second);
  m_closing[page] = timer;
}

void ServedPages::end_closing() {
  // Emptied first, so m_closing no longer lists these pages when the release callback runs.
  auto ending = std::move(m_closing);
  m_closing.clear();
  for (auto& [page, timer] : ending) {
    g_source_remove(timer);
    m_release(page);
  }
}

void ServedPages::ServeClosing(std::chrono::milliseconds bound, const std::function<bool()>& connected) {
  bool late = false;
  // The loop below blocks in each iteration, so this timer also wakes it at the bound when nothing
  // else happens.
  guint alarm = g_timeout_add(
      static_cast<guint>(std::max<int64_t>(bound.count(), 0)),
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &late);
  while (!late && !m_closing.empty() && connected()) g_main_context_iteration(nullptr, TRUE);
  // A fired alarm has removed itself; one still pending must go, since it points at a local
  // variable.
  if (!late) g_source_remove(alarm);
  end_closing();
}

void ServedPages::view_gone(gpointer data, GObject* view) {
  auto* self = static_cast<ServedPages*>(data);
  gtkutil::guarded_void("bridge view gone", [&] {
    // The view is being disposed of, so it is matched by address instead of being asked for its
    // page id.
    for (auto it = self->m_views.begin(); it != self->m_views.end(); ++it) {
      if (G_OBJECT(it->second) == view) {
        uint64_t page = it->first;
        self->m_views.erase(it);
        self->begin_closing(page);
        return;
      }
    }
  });
}

}  // namespace quillet::bridge
