// LastPages: the pages the main and contents panes showed when the book was last closed.
#include "apps/ebook/last_pages.h"

#include <utility>

#include "core/registry/reg_proc.h"
#include "core/viewer/stored_page.h"
#include "gtk/base/callback_guard.h"

namespace quillet::ebook {
namespace {

using registry::RootKey;
using registry::SharedRegistry;

// Restores where the reader left off and records it again at close. Load fills the stored places
// from the registry; Capture asks the panes for their scroll offsets and calls `done` when they
// have answered or the time limit has passed; Save writes what was captured. Save belongs after
// `done`, because late answers still change the captured places until then. A shared Capture_
// outlives the call to count the answers.
struct ValueNames {
  const char* page;
  const char* x;
  const char* y;
};
constexpr ValueNames kMainValues{"LastMainPage", "LastMainPageScrollX", "LastMainPageScrollY"};
constexpr ValueNames kLeftValues{"LastLeftPage", "LastLeftPageScrollX", "LastLeftPageScrollY"};
constexpr const char* kLeftPanelOpenValue = "LastLeftPanelOpen";

// Each value is read on its own: a refused or absent page leaves `page` empty while the offsets
// are still read, and an absent offset stays 0.
PanePlace read_place(const std::string& key, const ValueNames& names) {
  auto& reg = SharedRegistry::Instance();
  PanePlace place;
  // Anything the reader runs may have written the value: a page outside the book is ignored.
  if (auto page = reg.ReadRegString(RootKey::CurrentUser, key, names.page); page && viewer::IsRestorableBookPage(*page))
    place.page = *page;
  if (auto x = reg.ReadRegInt(RootKey::CurrentUser, key, names.x)) place.scroll_x = *x;
  if (auto y = reg.ReadRegInt(RootKey::CurrentUser, key, names.y)) place.scroll_y = *y;
  return place;
}

}  // namespace

// The answers still awaited, and the one call of `done`.
struct LastPages::Capture_ {
  int unanswered = 0;
  guint timer = 0;
  std::function<void()> done;

  void answered() {
    if (--unanswered == 0) finish();
  }
  // Reached from the last answer or the timeout, whichever comes first. `done` is emptied before
  // it is called, so a second finish calls nothing and a late answer can tell that it is late.
  void finish() {
    if (timer) g_source_remove(timer);
    timer = 0;
    if (auto call = std::exchange(done, nullptr)) call();
  }
};

LastPages::LastPages(std::string ebook_key, bool main, bool left)
    : m_key(std::move(ebook_key)), m_main_enabled(main), m_left_enabled(left) {}

void LastPages::Load() {
  if (!SharedRegistry::Instance().RegKeyPresent(RootKey::CurrentUser, m_key)) return;
  if (m_main_enabled) m_main = read_place(m_key, kMainValues);
  if (m_left_enabled) m_left = read_place(m_key, kLeftValues);
  auto& reg = SharedRegistry::Instance();
  // Without the value m_left_panel_open stays nullopt, which differs from a stored 0 (closed).
  if ((!m_main_enabled && !m_left_enabled) || !reg.RegValuePresent(RootKey::CurrentUser, m_key, kLeftPanelOpenValue))
    return;
  if (auto open = reg.ReadRegInt(RootKey::CurrentUser, m_key, kLeftPanelOpenValue)) m_left_panel_open = *open != 0;
}

void LastPages::Capture(pane::BrowserPane* main_pane, pane::BrowserPane* contents_pane, bool left_panel_open,
                        unsigned limit_ms, std::function<void()> done) {
  m_captured_left_panel_open = left_panel_open;
  auto capture = std::make_shared<Capture_>();
  capture->done = std::move(done);
  capture->unanswered = 1;  // held until every read has been asked for
  auto ask = [&](pane::BrowserPane* pane, const std::shared_ptr<Captured>& into) {
    *into = Captured{};
    // A pane skipped here stays not present, so Save leaves its stored values as they were.
    if (!pane || pane->location().empty()) return;
    // Until the page answers, its address is all there is of its place.
    into->present = true;
    into->place.page = pane->location();
    ++capture->unanswered;
    pane->read_scroll([capture, into](int x, int y, bool has_body) {
      if (!capture->done) return;  // answered too late: the place was kept as it stood
      into->present = has_body;
      into->has_offsets = has_body;
      into->place.scroll_x = x;
      into->place.scroll_y = y;
      capture->answered();
    });
  };
  if (m_main_enabled) ask(main_pane, m_captured_main);
  if (m_left_enabled) ask(contents_pane, m_captured_left);
  if (capture->unanswered > 1) {
    // The timeout holds its own heap-allocated reference to the capture; the destroy callback
    // frees it whether the timer fires or finish() removes it.
    capture->timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, limit_ms,
        [](gpointer data) -> gboolean {
          auto& c = *static_cast<std::shared_ptr<Capture_>*>(data);
          // The source ends by returning G_SOURCE_REMOVE, so finish() must find no timer to
          // remove.
          c->timer = 0;
          gtkutil::guarded_void("last pages", [&] { c->finish(); });
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<Capture_>(capture),
        [](gpointer data) { delete static_cast<std::shared_ptr<Capture_>*>(data); });
  }
  // Drops the initial hold. With two reads pending the count goes from 3 to 2 here and the answers
  // bring it to 0; with none it goes from 1 to 0 and `done` runs before Capture returns.
  capture->answered();
}

void LastPages::Save() const {
  auto& reg = SharedRegistry::Instance();
  if (!reg.RegKeyPresent(RootKey::CurrentUser, m_key)) return;
  auto save = [&](const Captured& captured, const ValueNames& names) {
    if (!captured.present) return;
    std::string page = captured.place.page;
    // Drops one trailing '#': "a.htm#" is stored as "a.htm", while "a.htm#top" is kept whole.
    if (!page.empty() && page.back() == '#') page.pop_back();
    if (!captured.place.page.empty() && !reg.WriteRegString(RootKey::CurrentUser, m_key, names.page, page)) return;
    if (!captured.has_offsets) return;
    if (!reg.WriteRegInt(RootKey::CurrentUser, m_key, names.x, captured.place.scroll_x)) return;
    (void)reg.WriteRegInt(RootKey::CurrentUser, m_key, names.y, captured.place.scroll_y);
  };
  if (m_main_enabled) save(*m_captured_main, kMainValues);
  if (m_left_enabled) save(*m_captured_left, kLeftValues);
  if ((m_main_enabled || m_left_enabled) && m_captured_left_panel_open)
    (void)reg.WriteRegInt(RootKey::CurrentUser, m_key, kLeftPanelOpenValue, *m_captured_left_panel_open ? 1 : 0);
}

}  // namespace quillet::ebook
