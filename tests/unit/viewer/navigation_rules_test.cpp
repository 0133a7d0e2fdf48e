// Where each pane sends a navigation, row by row of its table.
#include "core/viewer/navigation_rules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillet::viewer {

// Sends addresses through DecideNavigation for each pane and several kinds of book, and compares
// the decision with the expected one. A case names its book by an enumerator, which SettingsFor
// turns into settings derived from one common book; two further tests look at ClassifyUrl
// directly. This operator makes failures readable. It stands in the namespace of
// NavigationDecision and outside the unnamed one, because GoogleTest finds it by
// argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const NavigationDecision& d) {
  // Both tables are indexed by the enumerators' numeric values, so they must follow the order of
  // the enums; a new enumerator without a name here would read past the end.
  static const char* const kActions[] = {"Proceed", "Cancel", "MoveToPane", "OpenOutside"};
  static const char* const kPanes[] = {"Browser", "Contents", "ControlBar", "Search"};
  os << kActions[static_cast<int>(d.action)];
  // The target is printed only for a move, as it says nothing for the other actions; the constants
  // below simply put Browser there.
  if (d.action == NavigationAction::MoveToPane) os << "(" << kPanes[static_cast<int>(d.target)] << ")";
  return os;
}

namespace {

constexpr NavigationDecision kProceed{NavigationAction::Proceed, Pane::Browser};
constexpr NavigationDecision kCancel{NavigationAction::Cancel, Pane::Browser};
constexpr NavigationDecision kOutside{NavigationAction::OpenOutside, Pane::Browser};
constexpr NavigationDecision kToBrowser{NavigationAction::MoveToPane, Pane::Browser};
constexpr NavigationDecision kToContents{NavigationAction::MoveToPane, Pane::Contents};
constexpr NavigationDecision kToControlBar{NavigationAction::MoveToPane, Pane::ControlBar};

// A book with a left panel holding both panes, and its contents under one folder.
NavigationSettings WithLeftPanel() {
  NavigationSettings s;
  s.contents_bar_disabled = false;
  // The closing slash makes this a folder: kContentsUrl lies under it, while kBookUrl, directly in
  // eBook, does not.
  s.contents_area = "quillet://eBook/table_of_contents/";
  return s;
}

enum class Book { LeftPanel, NoLeftPanel, SearchOnly, OpenExternal, NoContentsArea };

// Starts from the book with both panes and changes only what the kind stands for, so a different
// outcome for the same pane and address comes from that change.
NavigationSettings SettingsFor(Book book) {
  NavigationSettings s = WithLeftPanel();
  switch (book) {
    case Book::LeftPanel: break;
    // The contents area stays set. A contents page is therefore still under the folder but has no
    // pane to go to: it proceeds in the main pane, and from the control bar it moves to the main
    // pane.
    case Book::NoLeftPanel: s.contents_bar_disabled = true; break;
    case Book::SearchOnly: s.search_bar_only = true; break;
    // Switches are set for the main and contents panes only. The control bar and search rows use
    // this same book and still expect an outside address to be opened outside.
    case Book::OpenExternal: s.browser_open_external = s.contents_open_external = true; break;
    // Without an area kContentsUrl is an ordinary book page, so the contents pane hands it to the
    // main pane instead of keeping it.
    case Book::NoContentsArea: s.contents_area.clear(); break;
  }
  return s;
}

struct Case {
  Pane pane;
  Book book;
  const char* url;
  NavigationDecision expected;
};

class NavigationTableTest : public testing::TestWithParam<Case> {};

// The order of the rules shows where an address fits several. kBrokenUrl names the control bar,
// yet from the main pane it is expected to proceed and not to move there, so the failed
// canonicalisation has to be dealt with before the target pane is chosen.
TEST_P(NavigationTableTest, FirstMatchingRowDecides) {
  const Case& c = GetParam();
  EXPECT_EQ(DecideNavigation(c.pane, c.url, SettingsFor(c.book)), c.expected) << c.url;
}

constexpr const char* kOutsideUrl = "https://example.org/page.html";
constexpr const char* kContentsUrl = "quillet://eBook/table_of_contents/index.html";
constexpr const char* kBookUrl = "quillet://eBook/1_2.html";
// Moves to the control bar from each of the other three panes, even in a book without a left
// panel, and proceeds in the control bar itself.
constexpr const char* kBarUrl = "quillet://ControlBar/index.html";
// The answer depends on both pane and book: the main pane cancels it when the book has a left
// panel or only the search bar, but proceeds when the panel is disabled; the contents pane cancels
// it and the control bar sends it to the main pane.
constexpr const char* kSearchUrl = "quillet://Search/index.html";
// An escaped NUL cannot be canonicalised.
constexpr const char* kBrokenUrl = "quillet://ControlBar/a%00.html";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    MainPane, NavigationTableTest,
    testing::Values(Case{Pane::Browser, Book::LeftPanel, kOutsideUrl, kOutside},
                    Case{Pane::Browser, Book::OpenExternal, kOutsideUrl, kProceed},
                    Case{Pane::Browser, Book::LeftPanel, "mailto:author@example.org", kOutside},
                    Case{Pane::Browser, Book::LeftPanel, kBrokenUrl, kProceed},
                    Case{Pane::Browser, Book::LeftPanel, kContentsUrl, kToContents},
                    Case{Pane::Browser, Book::SearchOnly, kContentsUrl, kProceed},
                    Case{Pane::Browser, Book::NoLeftPanel, kContentsUrl, kProceed},
                    Case{Pane::Browser, Book::LeftPanel, kBarUrl, kToControlBar},
                    Case{Pane::Browser, Book::NoLeftPanel, kBarUrl, kToControlBar},
                    Case{Pane::Browser, Book::LeftPanel, kSearchUrl, kCancel},
                    Case{Pane::Browser, Book::SearchOnly, kSearchUrl, kCancel},
                    Case{Pane::Browser, Book::NoLeftPanel, kSearchUrl, kProceed},
                    Case{Pane::Browser, Book::LeftPanel, kBookUrl, kProceed},
                    Case{Pane::Browser, Book::LeftPanel, "quillet://Data/init.html", kProceed}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ContentsPane, NavigationTableTest,
    testing::Values(Case{Pane::Contents, Book::LeftPanel, kOutsideUrl, kOutside},
                    Case{Pane::Contents, Book::OpenExternal, kOutsideUrl, kProceed},
                    Case{Pane::Contents, Book::LeftPanel, kBrokenUrl, kProceed},
                    Case{Pane::Contents, Book::LeftPanel, kBarUrl, kToControlBar},
                    Case{Pane::Contents, Book::LeftPanel, kSearchUrl, kCancel},
                    Case{Pane::Contents, Book::LeftPanel, kBookUrl, kToBrowser},
                    Case{Pane::Contents, Book::NoContentsArea, kContentsUrl, kToBrowser},
                    Case{Pane::Contents, Book::LeftPanel, kContentsUrl, kProceed}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ControlBarPane, NavigationTableTest,
    testing::Values(Case{Pane::ControlBar, Book::OpenExternal, kOutsideUrl, kOutside},
                    Case{Pane::ControlBar, Book::LeftPanel, kBrokenUrl, kProceed},
                    Case{Pane::ControlBar, Book::LeftPanel, kContentsUrl, kToContents},
                    Case{Pane::ControlBar, Book::NoLeftPanel, kContentsUrl, kToBrowser},
                    Case{Pane::ControlBar, Book::LeftPanel, kBookUrl, kToBrowser},
                    Case{Pane::ControlBar, Book::LeftPanel, kSearchUrl, kToBrowser},
                    Case{Pane::ControlBar, Book::LeftPanel, kBarUrl, kProceed}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    SearchPane, NavigationTableTest,
    testing::Values(Case{Pane::Search, Book::OpenExternal, kOutsideUrl, kOutside},
                    Case{Pane::Search, Book::LeftPanel, "quillet://Search/a%00.html", kProceed},
                    Case{Pane::Search, Book::LeftPanel, kContentsUrl, kToContents},
                    // contents pages go to the contents pane even when the book has none
                    Case{Pane::Search, Book::SearchOnly, kContentsUrl, kToContents},
                    Case{Pane::Search, Book::LeftPanel, kBarUrl, kToControlBar},
                    Case{Pane::Search, Book::LeftPanel, "quillet://Search/results.html", kProceed},
                    Case{Pane::Search, Book::LeftPanel, kBookUrl, kToBrowser}));
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    AddressForms, NavigationTableTest,
    testing::Values(
        // compared decoded and in lower case
        Case{Pane::Browser, Book::LeftPanel, "QUILLET://EBOOK/Table%5FOf%5FContents/x.html", kToContents},
        Case{Pane::Contents, Book::LeftPanel, "quillet://eBook/My%20Page.html", kToBrowser},
        Case{Pane::Browser, Book::LeftPanel, "quillet://eBook/sub/../table_of_contents/a.html", kToContents},
        // "quillet://" anywhere counts as in-book
        Case{Pane::Browser, Book::LeftPanel, "https://example.org/?next=quillet://eBook/x.html", kProceed},
        Case{Pane::Search, Book::LeftPanel, "https://example.org/?next=quillet://ControlBar/", kToControlBar},
        // the engine's empty documents are never handed to the desktop
        Case{Pane::Browser, Book::LeftPanel, "about:blank", kProceed},
        Case{Pane::ControlBar, Book::LeftPanel, "about:srcdoc", kProceed},
        Case{Pane::Browser, Book::LeftPanel, "about:config", kOutside}));

// Every address begins with the empty string, so a bare prefix comparison would take each page for
// a contents page; an empty area has to be treated apart.
TEST(ClassifyUrlTest, EmptyContentsAreaMatchesNoPage) {
  UrlClass c = ClassifyUrl("quillet://eBook/index.html", "");
  EXPECT_TRUE(c.in_book);
  EXPECT_TRUE(c.canonical);
  EXPECT_FALSE(c.contents_page);
}

// The 2100 letters are what makes this fail, as the address is otherwise shaped like kBarUrl,
// which moves to the control bar. Being in the book is still recognised, since that does not
// depend on a canonical form, and the decision is to proceed, the same as for the escaped NUL.
TEST(ClassifyUrlTest, OverlongAddressFailsToCanonicalise) {
  std::string url = "quillet://ControlBar/" + std::string(2100, 'a') + ".html";
  UrlClass c = ClassifyUrl(url, "");
  EXPECT_TRUE(c.in_book);
  EXPECT_FALSE(c.canonical);
  EXPECT_EQ(DecideNavigation(Pane::Browser, url, WithLeftPanel()), kProceed);
}

}  // namespace
}  // namespace quillet::viewer
