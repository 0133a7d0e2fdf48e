// BookConfig: every setting the viewer reads from a book's configuration, with its default.
#pragma once

#include <cstdint>
#include <string>

#include "core/config/settings_list.h"

namespace quillet::config {

// Colours are system colour values 0x00BBGGRR (red in the low byte).
inline constexpr uint32_t kButtonTextColour = 0x00000000;  // the bottom bar's text default
inline constexpr uint32_t kSplitterColour = 0x00999999;    // grey 153,153,153

// The product's own home page: opened when a book leaves Common-QuilletHomepage empty, and the
// address new projects put into their product links.
inline constexpr const char* kVendorHomepage = "https://www.quillet-books.org/";

struct CommonConfig {
  int32_t ebook_id = 0;
  std::string ebook_name;
  std::string start_file;
  std::string author;
  std::string copyright;
  std::string homepage;
  std::string contact;
  std::string reviews;
  std::string quillet_homepage;
  std::string contents_area;
  std::string contents_file;
};

struct WindowConfig {
  bool minimize = false;
  bool maximize = false;
  bool resizable = false;
  int32_t min_hgt = 400;
  int32_t min_left_panel_wdt = 150;
  int32_t min_right_panel_wdt = 450;
  int32_t init_hgt = 460;
  int32_t init_wdt = 760;
  bool restore_size = false;
  bool restore_position = false;
  int32_t init_wdt_l = 241;  // read only when the left panel is enabled
};

struct BrowserConfig {
  bool disable_alt_keys = false;
  bool disable_ctrl_keys = false;
  bool disable_selection = false;
  bool disable_dragging = false;
  bool disable_cut = false;
  bool disable_copy = false;
  bool disable_paste = false;
  bool disable_print = false;
  bool open_last_seen_page_on_startup = false;
  bool enable_3d_border = false;
  bool flat_scroll_bar = false;
  bool open_external_pages = false;
};

// One context-menu item: shown flag and caption.
struct MenuItemConfig {
  bool shown = false;
  std::string caption;
};

struct ContextMenuConfig {
  bool enabled = false;
  // Flags are read always; captions only when `enabled`.
  MenuItemConfig cut, copy, paste, select_all, find, print, homepage, contact, quillet;
};

struct ControlBarConfig {
  bool show = false;
  int32_t height = 60;  // read only when `show`
  bool back = false;
  bool forward = false;
  bool contents = false;
  bool search = false;
  bool print = false;
  bool text_to_speech = false;
  bool homepage = false;
  bool reviews = false;
  bool contact = false;
  bool quillet = false;
};

struct BottomBarConfig {
  bool enabled = false;  // the other fields are read only when enabled
  std::string text;
  uint32_t text_color = kButtonTextColour;
  std::string url;
};

struct ContentsBarConfig {
  bool enabled = false;
  bool search_bar_only = false;  // read even when the panel is disabled
  // The fields below are read only when `enabled`.
  bool show = false;
  bool open_last_seen_page_on_startup = false;
  bool open_external_pages = false;
  bool flat_scroll_bar = false;
  bool splitter = false;
  uint32_t splitter_color = kSplitterColour;  // read only when `splitter`
  int32_t splitter_width = 5;                 // read only when `splitter`
};

// Read only when the left panel is enabled.
struct SearchConfig {
  bool highlight_enabled = false;
  bool auto_highlight_color = false;
  std::string fixed_highlight_bg_color;    // colour text RRGGBB, unvalidated
  std::string fixed_highlight_font_color;  // colour text RRGGBB, unvalidated
};

struct MiscConfig {
  std::string ebook_exit_url;
  bool ebook_exit_url_once = false;
};

// The book's configuration as the viewer holds it for the life of the process.
struct BookConfig {
  CommonConfig common;
  WindowConfig window;
  BrowserConfig brsr;
  ContextMenuConfig brsr_context;
  ControlBarConfig control_bar;
  BottomBarConfig bottom_bar;
  ContentsBarConfig contents_bar;
  SearchConfig search;
  MiscConfig misc;
};

// Reads every known key from the list; absent or malformed values take their defaults, and keys
// that depend on a switched-off feature keep their defaults. Never fails.
BookConfig LoadBookConfig(const SettingsList& list);

// Archive path of the configuration entry inside a book.
inline constexpr const char* kBookConfigEntry = "Data\\ebook.cfg";

}  // namespace quillet::config
