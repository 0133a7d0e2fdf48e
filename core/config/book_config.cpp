// LoadBookConfig: reads the key catalogue of a book's configuration.
#include "core/config/book_config.h"

namespace quillet::config {
namespace {

// Lookups within one section.
class Section {
 public:
  // Holds a reference and a view and copies nothing, so the list and the name text must outlive
  // the object. LoadBookConfig meets this by passing string literals and using each Section only
  // within the call it is made for.
  Section(const SettingsList& list, std::string_view name) : m_list(list), m_name(name) {}
  // An absent key and a key with nothing behind its "=" both come back as empty text, so the
  // loaders cannot tell the two apart.
  std::string text(std::string_view key) const { return GetCfgValue(m_list, m_name, key); }
  // Takes no default, unlike integer() and colour(): a missing or malformed flag reads as false,
  // so a setting that has to start out true cannot be read this way.
  bool flag(std::string_view key) const { return ParseFlag(text(key)); }
  int32_t integer(std::string_view key, int32_t def) const { return ParseInteger(text(key), def); }
  uint32_t colour(std::string_view key, uint32_t def) const { return ParseColour(text(key), def); }

 private:
  const SettingsList& m_list;
  std::string_view m_name;
};

// Texts are stored as read, neither trimmed nor checked. An absent or malformed EBookID gives 0,
// the same as a book that writes 0.
CommonConfig load_common(const Section& s) {
  CommonConfig c;
  c.ebook_id = s.integer("EBookID", 0);
  c.ebook_name = s.text("EBookName");
  c.start_file = s.text("StartFile");
  c.author = s.text("Author");
  c.copyright = s.text("Copyright");
  c.homepage = s.text("Homepage");
  c.contact = s.text("Contact");
  c.reviews = s.text("Reviews");
  c.quillet_homepage = s.text("QuilletHomepage");
  c.contents_area = s.text("ContentsArea");
  c.contents_file = s.text("ContentsFile");
  return c;
}

// `left_panel` is the ContentsBar section's Enabled flag; it is handed in because `s` looks up
// names in the Window section only.
WindowConfig load_window(const Section& s, bool left_panel) {
  WindowConfig w;
  w.minimize = s.flag("Minimize");
  w.maximize = s.flag("Maximize");
  w.resizable = s.flag("Resizable");
  // Each number passes the member's present value as its default, which keeps the defaults in the
  // struct alone: without a usable MinHgt, min_hgt stays 400. The result is not clamped, so "-5"
  // is stored as -5.
  w.min_hgt = s.integer("MinHgt", w.min_hgt);
  w.min_left_panel_wdt = s.integer("MinLeftPanelWdt", w.min_left_panel_wdt);
  w.min_right_panel_wdt = s.integer("MinRightPanelWdt", w.min_right_panel_wdt);
  w.init_hgt = s.integer("InitHgt", w.init_hgt);
  w.init_wdt = s.integer("InitWdt", w.init_wdt);
  w.restore_size = s.flag("RestoreSize");
  w.restore_position = s.flag("RestorePosition");
  if (left_panel) w.init_wdt_l = s.integer("InitWdtL", w.init_wdt_l);
  return w;
}

BrowserConfig load_browser(const Section& s) {
  BrowserConfig b;
  b.disable_alt_keys = s.flag("DisableAltKeys");
  b.disable_ctrl_keys = s.flag("DisableCtrlKeys");
  b.disable_selection = s.flag("DisableSelection");
  b.disable_dragging = s.flag("DisableDragging");
  b.disable_cut = s.flag("DisableCut");
  b.disable_copy = s.flag("DisableCopy");
  b.disable_paste = s.flag("DisablePaste");
  b.disable_print = s.flag("DisablePrint");
  b.open_last_seen_page_on_startup = s.flag("OpenLastSeenPageOnStartup");
  b.enable_3d_border = s.flag("Enable3DBorder");
  b.flat_scroll_bar = s.flag("FlatScrollBar");
  b.open_external_pages = s.flag("OpenExternalPages");
  return b;
}

ContextMenuConfig load_context_menu(const Section& s) {
  ContextMenuConfig m;
  m.enabled = s.flag("Enabled");
  // Pairs each item with its key so that one loop reads both settings of an item. The pointers aim
  // into the local `m`, so the table is of use only within this call.
  const struct {
    MenuItemConfig* item;
    const char* key;
  } items[] = {
      {&m.cut, "Cut"},         {&m.copy, "Copy"},   {&m.paste, "Paste"},       {&m.select_all, "SelectAll"},
      {&m.find, "Find"},       {&m.print, "Print"}, {&m.homepage, "Homepage"}, {&m.contact, "Contact"},
      {&m.quillet, "Quillet"},
  };
  for (const auto& entry : items) {
    entry.item->shown = s.flag(entry.key);
    // The caption's key is the item's key plus "Caption": for "SelectAll" the line looked up is
    // "BrsrContext-SelectAllCaption".
    if (m.enabled) entry.item->caption = s.text(std::string(entry.key) + "Caption");
  }
  return m;
}

ControlBarConfig load_control_bar(const Section& s) {
  ControlBarConfig c;
  c.show = s.flag("Show");
  // With the bar hidden, a Height in the book is ignored and height stays 60; the button flags
  // below are read either way.
  if (c.show) c.height = s.integer("Height", c.height);
  c.back = s.flag("Back");
  c.forward = s.flag("Forward");
  c.contents = s.flag("Contents");
  c.search = s.flag("Search");
  c.print = s.flag("Print");
  c.text_to_speech = s.flag("TextToSpeech");
  c.homepage = s.flag("Homepage");
  c.reviews = s.flag("Reviews");
  c.contact = s.flag("Contact");
  c.quillet = s.flag("Quillet");
  return c;
}

BottomBarConfig load_bottom_bar(const Section& s) {
  BottomBarConfig b;
  b.enabled = s.flag("Enabled");
  if (!b.enabled) return b;
  b.text = s.text("Text");
  b.text_color = s.colour("TextColor", b.text_color);
  b.url = s.text("URL");
  return b;
}

ContentsBarConfig load_contents_bar(const Section& s) {
  ContentsBarConfig c;
  c.enabled = s.flag("Enabled");
  // Has to stay above the early return, since this flag counts for a disabled panel too.
  c.search_bar_only = s.flag("SearchBarOnly");
  if (!c.enabled) return c;
  c.show = s.flag("Show");
  c.open_last_seen_page_on_startup = s.flag("OpenLastSeenPageOnStartup");
  c.open_external_pages = s.flag("OpenExternalPages");
  c.flat_scroll_bar = s.flag("FlatScrollBar");
  c.splitter = s.flag("Splitter");
  if (c.splitter) {
    c.splitter_color = s.colour("SplitterColor", c.splitter_color);
    c.splitter_width = s.integer("SplitterWidth", c.splitter_width);
  }
  return c;
}

SearchConfig load_search(const Section& s) {
  SearchConfig c;
  c.highlight_enabled = s.flag("HighlightEnabled");
  c.auto_highlight_color = s.flag("AutoHighlightColor");
  // Kept as text instead of going through colour(), so a malformed value is passed on as written
  // and does not turn into a default.
  c.fixed_highlight_bg_color = s.text("FixedHighlightBGColor");
  c.fixed_highlight_font_color = s.text("FixedHighlightFontColor");
  return c;
}

}  // namespace

// The contents bar is loaded before the window and search sections because its `enabled` flag
// decides whether InitWdtL and the Search keys are read. The other sections do not depend on each
// other.
BookConfig LoadBookConfig(const SettingsList& list) {
  BookConfig config;
  config.common = load_common(Section(list, "Common"));
  config.contents_bar = load_contents_bar(Section(list, "ContentsBar"));
  const bool left_panel = config.contents_bar.enabled;
  config.window = load_window(Section(list, "Window"), left_panel);
  config.brsr = load_browser(Section(list, "Brsr"));
  config.brsr_context = load_context_menu(Section(list, "BrsrContext"));
  config.control_bar = load_control_bar(Section(list, "ControlBar"));
  config.bottom_bar = load_bottom_bar(Section(list, "BottomBar"));
  if (left_panel) config.search = load_search(Section(list, "Search"));
  config.misc.ebook_exit_url = GetCfgValue(list, "Misc", "EBookExitURL");
  config.misc.ebook_exit_url_once = ParseFlag(GetCfgValue(list, "Misc", "EBookExitURLOnce"));
  return config;
}

}  // namespace quillet::config
