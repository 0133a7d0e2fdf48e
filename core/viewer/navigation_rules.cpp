// Where a pane's navigation goes: stay, move to another pane, be dropped, or leave the book.
#include "core/viewer/navigation_rules.h"

#include "core/base/ascii.h"
#include "core/protocol/archive_url.h"

namespace quillet::viewer {
namespace {

// Turns an address into a few flags and the flags into a decision. DecideNavigation lets the
// engine's blank documents through, has ClassifyUrl fold and canonicalise the address, and hands
// the flags to the rule function of the pane that asked. A rule function returns at its first
// match, so the order of its lines is part of the rules. No state is kept between calls.
constexpr std::string_view kInBookMark = "quillet://";
constexpr std::string_view kControlBarArea = "quillet://controlbar/";
constexpr std::string_view kSearchArea = "quillet://search/";

NavigationDecision proceed() { return {NavigationAction::Proceed, Pane::Browser}; }
NavigationDecision cancel() { return {NavigationAction::Cancel, Pane::Browser}; }
NavigationDecision outside() { return {NavigationAction::OpenOutside, Pane::Browser}; }
NavigationDecision move_to(Pane pane) { return {NavigationAction::MoveToPane, pane}; }

bool is_engine_blank(std::string_view lower) { return lower == "about:blank" || lower == "about:srcdoc"; }

NavigationDecision browser_rules(const UrlClass& u, const NavigationSettings& s) {
  if (!u.in_book) return s.browser_open_external ? proceed() : outside();
  if (!u.canonical) return proceed();
  if (s.has_contents_pane() && u.contents_page) return move_to(Pane::Contents);
  if (u.control_bar_page) return move_to(Pane::ControlBar);
  // With search_bar_only set and the contents bar enabled, has_contents_pane() is false, so
  // contents pages stay in this pane while search pages are still dropped.
  if (!s.contents_bar_disabled && u.search_page) return cancel();
  return proceed();
}

NavigationDecision contents_rules(const UrlClass& u, const NavigationSettings& s) {
  if (!u.in_book) return s.contents_open_external ? proceed() : outside();
  // An address that fails to canonicalise has no page flag set; without this line it would reach
  // the last test and be moved to the Browser pane.
  if (!u.canonical) return proceed();
  if (u.control_bar_page) return move_to(Pane::ControlBar);
  if (u.search_page) return cancel();
  if (!u.contents_page) return move_to(Pane::Browser);
  return proceed();
}

NavigationDecision control_bar_rules(const UrlClass& u, const NavigationSettings& s) {
  if (!u.in_book) return outside();
  if (!u.canonical) return proceed();
  if (s.has_contents_pane() && u.contents_page) return move_to(Pane::Contents);
  if (!u.control_bar_page) return move_to(Pane::Browser);
  return proceed();
}

NavigationDecision search_rules(const UrlClass& u) {
  if (!u.in_book) return outside();
  if (!u.canonical) return proceed();
  if (u.contents_page) return move_to(Pane::Contents);
  if (u.control_bar_page) return move_to(Pane::ControlBar);
  if (u.search_page) return proceed();
  return move_to(Pane::Browser);
}

}  // namespace

UrlClass ClassifyUrl(std::string_view url, std::string_view contents_area) {
  UrlClass out;
  std::string lower = ascii_lower(url);
  // Taken before canonicalisation, so it holds even when that fails and the early return leaves
  // the three page flags false.
  out.in_book = lower.find(kInBookMark) != std::string::npos;
  auto canonical = protocol::CanonicalizeUrl(lower);
  if (!canonical) return out;
  out.canonical = true;
  // Decoding may bring back capitals ("%41"), so the comparison form is folded once more.
  std::string c = ascii_lower(*canonical);
  std::string area = ascii_lower(contents_area);
  // Searching for an empty string succeeds at position 0, so without the first test an unset area
  // would make every canonical address a contents page.
  out.contents_page = !area.empty() && c.find(area) != std::string::npos;
  out.control_bar_page = c.find(kControlBarArea) != std::string::npos;
  out.search_page = c.find(kSearchArea) != std::string::npos;
  return out;
}

NavigationDecision DecideNavigation(Pane pane, std::string_view url, const NavigationSettings& settings) {
  // Must come before the pane rules: these addresses do not hold kInBookMark, so the rules could
  // send them to OpenOutside.
  if (is_engine_blank(ascii_lower(url))) return proceed();
  UrlClass u = ClassifyUrl(url, settings.contents_area);
  switch (pane) {
    case Pane::Browser: return browser_rules(u, settings);
    case Pane::Contents: return contents_rules(u, settings);
    case Pane::ControlBar: return control_bar_rules(u, settings);
    case Pane::Search: return search_rules(u);
  }
  return proceed();
}

}  // namespace quillet::viewer
