// Where a pane's navigation goes: stay, move to another pane, be dropped, or leave the book.
#pragma once

#include <string>
#include <string_view>

namespace quillet::viewer {

// The four panes of the book window, by role.
enum class Pane { Browser, Contents, ControlBar, Search };

enum class NavigationAction {
  Proceed,      // the pane loads the address itself
  Cancel,       // nothing happens
  MoveToPane,   // the address is loaded, exactly as requested, by another pane
  OpenOutside,  // the desktop's default program opens the address
};

struct NavigationDecision {
  NavigationAction action = NavigationAction::Proceed;
  Pane target = Pane::Browser;  // for MoveToPane only

  friend bool operator==(const NavigationDecision&, const NavigationDecision&) = default;
};

// The book's settings the rules read.
struct NavigationSettings {
  bool browser_open_external = false;   // Brsr-OpenExternalPages
  bool contents_open_external = false;  // ContentsBar-OpenExternalPages
  bool contents_bar_disabled = true;    // ContentsBar-Enabled is not "1"
  bool search_bar_only = false;         // ContentsBar-SearchBarOnly
  std::string contents_area;            // Common-ContentsArea, as configured

  bool has_contents_pane() const { return !contents_bar_disabled && !search_bar_only; }
};

// How the rules see an address.
struct UrlClass {
  bool in_book = false;    // holds "quillet://" anywhere
  bool canonical = false;  // canonicalisation succeeded; the three below are meaningful only then
  bool contents_page = false;
  bool control_bar_page = false;
  bool search_page = false;
};

UrlClass ClassifyUrl(std::string_view url, std::string_view contents_area);

// The first matching row of the pane's table. Addresses of the engine's own empty documents
// ("about:blank", "about:srcdoc") always proceed: they are no pages a desktop program could show.
NavigationDecision DecideNavigation(Pane pane, std::string_view url, const NavigationSettings& settings);

}  // namespace quillet::viewer
