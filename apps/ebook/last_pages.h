// LastPages: the pages (and their scroll offsets) the main and contents panes showed when the book
// was last closed, kept under the book's registry key when the book asks for that.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gtk/pane/browser_pane.h"

namespace quillet::ebook {

// One pane's stored place.
struct PanePlace {
  std::string page;
  int32_t scroll_x = 0;
  int32_t scroll_y = 0;
};

class LastPages {
 public:
  LastPages() = default;
  // `main`/`left`: Brsr-OpenLastSeenPageOnStartup and ContentsBar-OpenLastSeenPageOnStartup.
  LastPages(std::string ebook_key, bool main, bool left);

  // Reads the stored places of the enabled panes; the key is never created. A stored page that is
  // not an address inside the book (viewer::IsRestorableBookPage) reads as none.
  void Load();
  const PanePlace& main() const { return m_main; }
  const PanePlace& left() const { return m_left; }
  // Whether the left panel was open when the book was last closed; none before a first close,
  // or when neither pane's place is kept. The main pane's width, and so where its stored offsets
  // land, depends on it.
  std::optional<bool> left_panel_open() const { return m_left_panel_open; }
  bool main_enabled() const { return m_main_enabled; }
  bool left_enabled() const { return m_left_enabled; }

  // Stored offsets are applied once per run and pane: the main pane's when a stored page was
  // opened, the contents pane's on its first page.
  bool main_scroll_pending = false;
  bool contents_scroll_pending = true;

  // Reads the place of each enabled pane that exists, waiting at most `limit_ms` for its page (a
  // page busy in a script, or hung, never holds up the close), then calls `done` once. A pane
  // whose page did not answer keeps its address without offsets.
  void Capture(pane::BrowserPane* main_pane, pane::BrowserPane* contents_pane, bool left_panel_open, unsigned limit_ms,
               std::function<void()> done);
  // Writes what Capture read under the key, when the key exists.
  void Save() const;

 private:
  struct Captured {
    bool present = false;  // the pane has a document with a body, or did not answer
    bool has_offsets = false;
    PanePlace place;
  };
  struct Capture_;

  std::string m_key;
  bool m_main_enabled = false;
  bool m_left_enabled = false;
  PanePlace m_main;
  PanePlace m_left;
  std::optional<bool> m_left_panel_open;
  std::optional<bool> m_captured_left_panel_open;
  std::shared_ptr<Captured> m_captured_main = std::make_shared<Captured>();
  std::shared_ptr<Captured> m_captured_left = std::make_shared<Captured>();
};

}  // namespace quillet::ebook
