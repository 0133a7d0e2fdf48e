/*
 * Tests the bookmark list a book keeps, from its stored text up to the menu that offers it. The
 * first group passes strings straight to the parse, serialize and title functions. The fixture
 * group puts a Bookmarks object on a registry in a temporary directory and shares it with a
 * ControlBarObject, so a change made through a member can be checked on the list itself.
 * PageWindow plays the book window: a test sets the page it shows, calls a member, then reads its
 * log or runs the menu callback it captured.
 */
#include "core/objects/bookmarks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects/control_bar_object.h"
#include "core/registry/ebook_key.h"
#include "core/scripting/dispatcher.h"
#include "tests/support/temp_dir.h"

namespace quillet::objects {
namespace {

using quillet::testing::TempDir;
using registry::RootKey;
using registry::SharedRegistry;
using scripting::ScriptValue;
using ::testing::ElementsAre;

TEST(BookmarkTextTest, StoredTextKeepsOnlyPagesOfTheBook) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Bookmark> expected;
  };
  // clang-format off
  const Case cases[] = {
      {"two lines in order", "quillet://eBook/a.html\tFirst\nquillet://eBook/b.html\tSecond\n",
       {{"quillet://eBook/a.html", "First"}, {"quillet://eBook/b.html", "Second"}}},
      {"CR LF ends and no last line end", "quillet://eBook/a.html\tFirst\r\nquillet://eBook/b.html\tSecond",
       {{"quillet://eBook/a.html", "First"}, {"quillet://eBook/b.html", "Second"}}},
      {"no tab: no title", "quillet://eBook/a.html\n", {{"quillet://eBook/a.html", ""}}},
      {"a tab inside the title", "quillet://eBook/a.html\tA\tB\n", {{"quillet://eBook/a.html", "A B"}}},
      {"script, web, file and init addresses are dropped",
       "javascript:alert(1)\tx\nhttps://example.org/\tx\nfile:///etc/passwd\tx\nquillet://Data/init.html\tx\n"
       "quillet://user@host/a.html\tx\nquillet://eBook/ok.html\tOk\n",
       {{"quillet://eBook/ok.html", "Ok"}}},
      {"empty lines are skipped", "\n\nquillet://eBook/a.html\tA\n\n", {{"quillet://eBook/a.html", "A"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseBookmarks(c.text), c.expected);
  }
  // The round trip is not an exact copy. A tab in a title would be read as part of the line
  // format, so "B\tC" comes back as "B C", while the escaped "%20" in the location has to survive
  // untouched.
  const std::vector<Bookmark> list = {{"quillet://eBook/a.html", "A"}, {"quillet://eBook/b%20c.html", "B\tC"}};
  EXPECT_EQ(ParseBookmarks(SerializeBookmarks(list)),
            (std::vector<Bookmark>{{"quillet://eBook/a.html", "A"}, {"quillet://eBook/b%20c.html", "B C"}}));
}

TEST(BookmarkTextTest, LongStoredListIsCutAtTheLimit) {
  std::string text;
  // Every address differs, so nothing but the limit can shorten the list.
  for (size_t i = 0; i < kMaxBookmarks + 20; ++i) text += "quillet://eBook/p" + std::to_string(i) + ".html\tP\n";
  const std::vector<Bookmark> list = ParseBookmarks(text);
  ASSERT_EQ(list.size(), kMaxBookmarks);
  // The cut takes lines from the end: with room for 500 the last one kept is p499, and the oldest
  // entries stay.
  EXPECT_EQ(list.back().location, "quillet://eBook/p" + std::to_string(kMaxBookmarks - 1) + ".html");
}

// Runs of white space shrink to one space and the ends are trimmed; a control character such as
// \x07 also becomes a space. The limit counts bytes, not characters, so the cut has to watch for
// UTF-8 sequences.
TEST(BookmarkTextTest, TitlesAreCleanedAndCutOnCharacterBoundaries) {
  const std::string e_acute = "\xC3\xA9";  // two bytes
  // With the two-byte character added this is one byte over the limit. A plain cut would keep a
  // lone 0xC3, which is not valid UTF-8. The last row fills the limit exactly, so there the
  // character stays and only the "b" goes.
  std::string long_title(kMaxBookmarkTitleBytes - 1, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {"  Lanterns \t of the\r\nharbour  ", "Lanterns of the harbour"},
      {std::string("Bell\x07") + "s", "Bell s"},
      {"", ""},
      {" \t\n", ""},
      // One byte short of the limit, then a two-byte character: the character goes whole.
      {long_title + e_acute, long_title},
      {std::string(kMaxBookmarkTitleBytes - 2, 'a') + e_acute + "b",
       std::string(kMaxBookmarkTitleBytes - 2, 'a') + e_acute},
  };
  for (const auto& [title, expected] : cases) {
    SCOPED_TRACE(title);
    EXPECT_EQ(CleanBookmarkTitle(title), expected);
  }
}

// Keeps the main pane's page and records what the menu and the bookmark members ask of the window.
class PageWindow : public ControlBarWindow {
 public:
  void OpenLeftPanel() override {}
  void CloseLeftPanel() override {}
  void SelectSearchPane() override {}
  void SelectContentsPane() override {}
  void NotifySearchOpen() override {}
  void NotifySearchClose() override {}
  // Fixed to true, so that search_visible is the one thing the search focus test varies.
  bool LeftPanelShown() const override { return true; }
  bool SearchPaneVisible() const override { return search_visible; }
  Status GoBack() override { return {}; }
  Status GoForward() override { return {}; }
  Status PrintMainPage() override { return {}; }
  void ReadMainPageText(std::function<void(PageText)>) override {}
  std::optional<ShownPage> MainPage() const override { return shown; }
  // Opening succeeds for any address here, so a BookmarkOpen that fails in these tests was refused
  // before it reached the window.
  Status OpenInMainPane(const std::string& location) override {
    log.push_back("open " + location);
    return {};
  }
  void FocusSearchPane() override { log.push_back("focus search"); }
  // Returns without a choice having been made, and keeps the model and the callback. The test runs
  // the callback later, as a reader picks an entry while the menu is open. The next menu replaces
  // both.
  void ShowBookmarksMenu(const MenuAnchor& anchor, BookmarksMenuModel model,
                         std::function<Status(BookmarkChoice)> chosen) override {
    log.push_back("menu at " + std::to_string(anchor.left) + "," + std::to_string(anchor.top));
    menu = std::move(model);
    choose = std::move(chosen);
  }

  // Empty until a test sets it, which stands for a window that has no page yet.
  std::optional<ShownPage> shown;
  bool search_visible = true;
  std::vector<std::string> log;
  BookmarksMenuModel menu;
  std::function<Status(BookmarkChoice)> choose;
};

class BookmarksTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on a book key that
  // could not be made.
  void SetUp() override { ASSERT_TRUE(registry::EnsureEBookKey(m_reg, m_key)); }

  std::vector<std::string> locations() const {
    std::vector<std::string> out;
    for (const Bookmark& b : m_bookmarks->List()) out.push_back(b.location);
    return out;
  }
  // Finds the member by name and kind before calling it. A property has to be asked for with
  // MemberKind::Get, since the default kind is Method; a name not found under the kind becomes a
  // NotFound error.
  Result<ScriptValue> call(ControlBarObject& bar, std::string_view name, std::vector<ScriptValue> args,
                           scripting::MemberKind kind = scripting::MemberKind::Method) {
    const scripting::MemberInfo* m = scripting::FindMember(bar, name, kind);
    if (!m) return make_error(ErrorCode::NotFound, "no member " + std::string(name));
    return scripting::CallMember(bar, *m, args);
  }
  // The object gets the fixture's own window and bookmark list, no voice slot and a link opener
  // that does nothing.
  std::unique_ptr<ControlBarObject> bar() {
    ControlBarSettings settings;
    settings.contents_bar_disabled = false;
    return std::make_unique<ControlBarObject>(
        settings, &m_window, nullptr, [](const std::string&) {}, m_bookmarks);
  }

  // The order of these members matters, because they are initialized from top to bottom: the
  // registry needs the directory's path, and the bookmarks need both the registry and the key.
  TempDir m_dir;
  SharedRegistry m_reg{{m_dir.slash() + "user", m_dir.slash() + "system"}};
  std::string m_key = registry::MakeEBookKey("000000001", "  Garden");
  std::shared_ptr<Bookmarks> m_bookmarks = std::make_shared<Bookmarks>(m_reg, m_key);
  PageWindow m_window;
};

// Add answers the index of the bookmark, whether it was just appended or was there before.
// Addresses are compared without regard to the case of the host, so "ebook" and "EBOOK" both match
// the stored "eBook".
TEST_F(BookmarksTest, AddKeepsOrderAndPlaceAndRemoveTakesOneOut) {
  ASSERT_EQ(*m_bookmarks->Add("quillet://eBook/a.html", "A"), 0);
  ASSERT_EQ(*m_bookmarks->Add("quillet://eBook/b.html", "B"), 1);
  ASSERT_EQ(*m_bookmarks->Add("quillet://eBook/c.html", "C"), 2);
  // The same page again, in another spelling of its address, keeps its place and first title.
  EXPECT_EQ(*m_bookmarks->Add("quillet://ebook/b.html", "B again"), 1);
  EXPECT_EQ(m_bookmarks->List()[1].title, "B");
  EXPECT_EQ(m_bookmarks->IndexOf("quillet://EBOOK/c.html"), 2);
  ASSERT_TRUE(m_bookmarks->Remove(1));
  EXPECT_THAT(locations(), ElementsAre("quillet://eBook/a.html", "quillet://eBook/c.html"));
  // Two bookmarks are left, so 2 is the first index past the end.
  for (int32_t bad : {-1, 2, 500}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(m_bookmarks->Remove(bad));
  }
  // What another run of the book reads from the registry.
  Bookmarks again(m_reg, m_key);
  // Nothing was saved explicitly before this second object was made, so Add and Remove must each
  // have written the list themselves.
  EXPECT_EQ(again.List(), m_bookmarks->List());
}

// The refused addresses cover a foreign scheme, a foreign host under the right scheme and the
// empty text. Each gives the Invalid code, which sets them apart from the TooLarge of a full list.
TEST_F(BookmarksTest, PagesOutsideTheBookAreRefused) {
  for (const char* location : {"https://example.org/", "javascript:alert(1)", "quillet://Data/init.html", ""}) {
    SCOPED_TRACE(location);
    auto added = m_bookmarks->Add(location, "x");
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().code, ErrorCode::Invalid);
  }
  EXPECT_TRUE(m_bookmarks->List().empty());
}

TEST_F(BookmarksTest, FullListRefusesTheNextWithAMessageAndKeepsEveryBookmark) {
  std::vector<Bookmark> full;
  for (size_t i = 0; i < kMaxBookmarks; ++i) full.push_back({"quillet://eBook/p" + std::to_string(i) + ".html", "P"});
  // Stores the full list behind the back of m_bookmarks, which already exists. The checks below
  // hold only if the object reads the registry when it is used and not when it is constructed.
  ASSERT_TRUE(m_reg.WriteRegString(RootKey::CurrentUser, m_key, kBookmarksValue, SerializeBookmarks(full)));
  auto added = m_bookmarks->Add("quillet://eBook/new.html", "New");
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().code, ErrorCode::TooLarge);
  EXPECT_EQ(added.error().message, "This book already has 500 bookmarks; remove one before adding another");
  EXPECT_EQ(m_bookmarks->List(), full);
  // A page already marked is still found; after a removal there is room again.
  EXPECT_EQ(*m_bookmarks->Add("quillet://eBook/p7.html", "P"), 7);
  m_window.shown = ShownPage{"quillet://eBook/new.html", "New"};
  // The menu words the refusal differently from Add. It works it out from the list and the shown
  // page, without trying to add anything.
  EXPECT_EQ(MakeBookmarksMenu(*m_bookmarks, m_window.shown).add_refusal,
            "The book has 500 bookmarks: remove one to add another");
  ASSERT_TRUE(m_bookmarks->Remove(0));
  // Removing the first entry moves the others down by one, so the new page lands on the last
  // index, 499 for a limit of 500.
  EXPECT_EQ(*m_bookmarks->Add("quillet://eBook/new.html", "New"), static_cast<int32_t>(kMaxBookmarks - 1));
}

TEST_F(BookmarksTest, MembersActOnTheMainPanesPage) {
  auto owned = bar();
  ControlBarObject& b = *owned;
  using scripting::MemberKind;
  EXPECT_FALSE(call(b, "BookmarkAdd", {})) << "no page shown yet";
  m_window.shown = ShownPage{"quillet://eBook/tides.html", "Tides and moorings"};
  // A shown page that is not in the list has the index -1; this is an answer, not an error.
  EXPECT_EQ(*call(b, "BookmarkShownIndex", {}, MemberKind::Get), ScriptValue(int32_t{-1}));
  EXPECT_EQ(*call(b, "BookmarkAdd", {}), ScriptValue(int32_t{0}));
  m_window.shown = ShownPage{"quillet://eBook/bells.html", "Bells"};
  EXPECT_EQ(*call(b, "BookmarkAdd", {}), ScriptValue(int32_t{1}));
  EXPECT_EQ(*call(b, "BookmarkCount", {}, MemberKind::Get), ScriptValue(int32_t{2}));
  EXPECT_EQ(*call(b, "BookmarkShownIndex", {}, MemberKind::Get), ScriptValue(int32_t{1}));
  EXPECT_EQ(*call(b, "BookmarkTitle", {ScriptValue(int32_t{0})}), ScriptValue("Tides and moorings"));
  EXPECT_EQ(*call(b, "BookmarkLocation", {ScriptValue(int32_t{1})}), ScriptValue("quillet://eBook/bells.html"));
  // Reading past the end gives empty text, whereas BookmarkOpen and BookmarkRemove fail below for
  // such an index.
  EXPECT_EQ(*call(b, "BookmarkTitle", {ScriptValue(int32_t{2})}), ScriptValue(""));
  EXPECT_TRUE(call(b, "BookmarkOpen", {ScriptValue(int32_t{0})}));
  EXPECT_FALSE(call(b, "BookmarkOpen", {ScriptValue(int32_t{5})}));
  EXPECT_TRUE(call(b, "BookmarkRemove", {ScriptValue(int32_t{0})}));
  EXPECT_FALSE(call(b, "BookmarkRemove", {ScriptValue(int32_t{3})}));
  EXPECT_THAT(locations(), ElementsAre("quillet://eBook/bells.html"));
  m_window.shown = ShownPage{"https://example.org/", "Web"};
  auto refused = call(b, "BookmarkAdd", {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Only a page of this book can be bookmarked");
  // One entry only: the open with index 5 never got to the window, and adding or removing
  // bookmarks asks nothing of it that is logged.
  EXPECT_THAT(m_window.log, ElementsAre("open quillet://eBook/tides.html"));
}

// The steps build on each other, since the list carries over from row to row. The rows therefore
// cannot be reordered: the third removes what the first added, and the last empties the list.
TEST_F(BookmarksTest, MenuOffersWhatFitsThePageAndCarriesOutTheChoice) {
  auto owned = bar();
  ControlBarObject& b = *owned;
  using Kind = BookmarkChoice::Kind;
  // shown page, choice, list afterwards, window log afterwards
  struct Step {
    const char* name;
    std::optional<ShownPage> shown;
    std::optional<int32_t> shown_index;
    std::string refusal;
    BookmarkChoice choice;
    std::vector<std::string> after;
  };
  const ShownPage a{"quillet://eBook/a.html", "A"}, c{"quillet://eBook/c.html", "C"};
  const Step steps[] = {
      {"add the first page", a, std::nullopt, "", {Kind::AddShown, 0}, {"quillet://eBook/a.html"}},
      {"add another", c, std::nullopt, "", {Kind::AddShown, 0}, {"quillet://eBook/a.html", "quillet://eBook/c.html"}},
      {"a marked page offers its removal", a, 0, "", {Kind::RemoveShown, 0}, {"quillet://eBook/c.html"}},
      {"a page outside the book cannot be added",
       ShownPage{"https://example.org/", "Web"},
       std::nullopt,
       "Only a page of this book can be bookmarked",
       {Kind::Remove, 0},
       {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    m_window.shown = s.shown;
    ASSERT_TRUE(
        call(b, "BookmarksMenu",
             {ScriptValue(int32_t{40}), ScriptValue(int32_t{4}), ScriptValue(int32_t{34}), ScriptValue(int32_t{34})}));
    // The first two arguments become the left and top of the anchor.
    EXPECT_EQ(m_window.log.back(), "menu at 40,4");
    EXPECT_EQ(m_window.menu.shown_index, s.shown_index);
    EXPECT_EQ(m_window.menu.add_refusal, s.refusal);
    // Runs the callback after BookmarksMenu has returned, so it must not depend on anything that
    // lived only during that call.
    EXPECT_TRUE(m_window.choose(s.choice));
    EXPECT_EQ(locations(), s.after);
  }
  ASSERT_TRUE(m_bookmarks->Add("quillet://eBook/b.html", "B"));
  // This is still the callback of the last menu, although the list has changed since. Index 0 now
  // means b.html, so a choice is applied to the list as it is at that moment, not as the menu
  // showed it.
  EXPECT_TRUE(m_window.choose({Kind::Open, 0}));
  EXPECT_EQ(m_window.log.back(), "open quillet://eBook/b.html");
  // What cannot be carried out comes back as an error for the window to show.
  EXPECT_FALSE(m_window.choose({Kind::Open, 3}));
  EXPECT_FALSE(m_window.choose({Kind::Remove, -1}));
  // RemoveShown goes by the page shown now. other.html has no bookmark, so the choice fails even
  // though index 0 exists.
  m_window.shown = ShownPage{"quillet://eBook/other.html", "Other"};
  EXPECT_FALSE(m_window.choose({Kind::RemoveShown, 0}));
}

// A hidden search pane makes SearchFocus a success without effect, so the caller does not have to
// check the pane first.
TEST_F(BookmarksTest, SearchFocusActsOnlyOnAShownSearchPane) {
  auto owned = bar();
  ControlBarObject& b = *owned;
  m_window.search_visible = false;
  EXPECT_TRUE(call(b, "SearchFocus", {}));
  EXPECT_TRUE(m_window.log.empty());
  m_window.search_visible = true;
  EXPECT_TRUE(call(b, "SearchFocus", {}));
  EXPECT_THAT(m_window.log, ElementsAre("focus search"));
}

// Neither a window nor a bookmark list is given here. Even the count fails, instead of answering 0
// as if the book had an empty list.
TEST(BookmarksWithoutBookTest, MembersFailWhereNoBookKeepsThem) {
  ControlBarObject b(ControlBarSettings{}, nullptr, nullptr, [](const std::string&) {});
  EXPECT_FALSE(b.BookmarkCount());
  EXPECT_FALSE(b.BookmarkAdd());
  EXPECT_FALSE(b.BookmarksMenu(0, 0, 1, 1));
}

}  // namespace
}  // namespace quillet::objects
