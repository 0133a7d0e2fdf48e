// Contents pages made from a book folder: headings, the tree, the page text, and making it again.
#include "core/compiler/contents_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/endian.h"
#include "core/base/file.h"
#include "core/compiler/check_list.h"
#include "tests/support/fake_icons.h"
#include "tests/support/temp_dir.h"

namespace quillet::compiler {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Kind = ContentsEntry::Kind;

// Only second and third level headings count, and only with an id that is not empty, their own or
// that of a surrounding section. Tag case and missing quotes do not matter, inner markup is
// dropped and entities are decoded. A heading that is never closed runs to the end of the text,
// and a tag such as h2id is not taken for h2.
TEST(ContentsPageTest, HeadingsThatALinkCanReach) {
  const struct {
    const char* html;
    std::vector<PageHeading> expected;
  } cases[] = {
      {"<h2 id=\"song\">Song &amp; call</h2><H3 ID=nest>The <em>nest</em></H3>",
       {{2, "Song & call", "song"}, {3, "The nest", "nest"}}},
      // the id on a surrounding section, linked from inside the heading; its mark is no word of it
      {"<section id=\"s1\"><h2>Install<a class=\"headerlink\" href=\"#s1\">\xC2\xB6</a></h2></section>",
       {{2, "Install", "s1"}}},
      {"<h2>No anchor</h2><h1 id=a>Title</h1><h4 id=b>Deep</h4><h2 id=\"\">Empty id</h2>", {}},
      // markup in comments and scripts is no heading of the page
      {"<!-- <h2 id=x>old</h2> --><script>s = '<h2 id=y>no</h2>';</script><h2 id=z>yes</h2>", {{2, "yes", "z"}}},
      {"<h2 id=\"caf\xC3\xA9\">Caf\xC3\xA9 &#8212; na\xC3\xAFve</h2>",
       {{2, "Caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve", "caf\xC3\xA9"}}},
      {"<h2 id=cut>Cut off", {{2, "Cut off", "cut"}}},
      {"<h2id=x>not a heading</h2id>", {}},
  };
  // The table is compared whole, so an extra heading fails just like a missing one; the HTML is
  // printed to show which row it was.
  for (const auto& c : cases) EXPECT_EQ(PageHeadings(c.html), c.expected) << c.html;
}

class ContentsTreeTest : public ::testing::Test {
 protected:
  // Files are written out of order and with mixed case, so the order in the result must come from
  // the reader. The page without a title is there to show that its file name takes the title's
  // place.
  void SetUp() override {
    t.write("book/zebra.html", "<title>Zebra</title>");
    t.write("book/Index.html", "<title>Welcome</title><h2 id=start>Start here</h2>");
    t.write("book/about.htm", "<p>no title</p>");
    t.write("book/notes.txt", "not a page");
    t.write("book/birds/wren.html", "<title>Wren</title><h2 id=song>Song</h2><h3 id=trill>Trill</h3>");
    t.write("book/birds/index.html", "<title>The birds</title>");
    t.write("book/caf\xC3\xA9/na\xC3\xAFve.html", "<title>Na\xC3\xAFve</title>");
    // These characters have a meaning in a URL, so the link must escape them: % becomes %25, the
    // space %20, # %23 and ? %3F. The accented names above stay as they are.
    t.write("book/odd/100% #1?.html", "<title>Odd</title>");
    t.write("book/pictures/robin.png", "png");  // no pages: not listed
    t.write("book/.git/hidden.html", "<title>Hidden</title>");
    t.write("book/contents/index.html", "<title>Contents</title>");
    // A link back to a folder it lies in is listed once, not followed round and round.
    std::filesystem::create_symlink(t.path() / "book/birds", t.path() / "book/birds/again");
  }
  quillet::testing::TempDir t;
};

// Within a folder the pages come before the subfolders, and the index page comes first even though
// "about" sorts before it. Folder entries have an empty link. The contents folder, named by the
// second argument, and the .git folder do not appear.
TEST_F(ContentsTreeTest, FoldersInOrderWithTitlesAndNamesAsWritten) {
  EXPECT_THAT(
      ReadContentsTree(t.str("book"), t.str("book/contents"), false),
      ElementsAre(
          ContentsEntry{Kind::Page, 0, "Welcome", "Index.html"}, ContentsEntry{Kind::Page, 0, "about.htm", "about.htm"},
          ContentsEntry{Kind::Page, 0, "Zebra", "zebra.html"}, ContentsEntry{Kind::Folder, 0, "birds", ""},
          ContentsEntry{Kind::Page, 1, "The birds", "birds/index.html"},
          ContentsEntry{Kind::Page, 1, "Wren", "birds/wren.html"}, ContentsEntry{Kind::Folder, 0, "caf\xC3\xA9", ""},
          ContentsEntry{Kind::Page, 1, "Na\xC3\xAFve", "caf\xC3\xA9/na\xC3\xAFve.html"},
          ContentsEntry{Kind::Folder, 0, "odd", ""}, ContentsEntry{Kind::Page, 1, "Odd", "odd/100%25%20%231%3F.html"}));
}

TEST_F(ContentsTreeTest, HeadingsFollowTheirPageWhenAsked) {
  const std::vector<ContentsEntry> entries = ReadContentsTree(t.str("book"), t.str("book/contents"), true);
  // Guards the fixed positions below, the highest of which is 8. Each heading pushes later entries
  // down by one, so they differ from the list in the test above.
  ASSERT_GE(entries.size(), 9u);
  EXPECT_EQ(entries[1], (ContentsEntry{Kind::Heading, 1, "Start here", "Index.html#start"}));
  // A heading's depth is its page's depth plus its level less one: the Wren page is at 1, so its
  // h2 is at 2 and its h3 at 3. On the index page, at depth 0, an h2 is at 1.
  EXPECT_EQ(entries[7], (ContentsEntry{Kind::Heading, 2, "Song", "birds/wren.html#song"}));
  EXPECT_EQ(entries[8], (ContentsEntry{Kind::Heading, 3, "Trill", "birds/wren.html#trill"}));
}

TEST(ContentsPageTest, PageTextEscapesMarksAndTakesTheLook) {
  const std::vector<ContentsEntry> entries = {{Kind::Page, 0, "Fish & <chips>", "a\"b.html"},
                                              {Kind::Folder, 0, "caf\xC3\xA9", ""},
                                              {Kind::Heading, 2, "Song", "birds/wren.html#song"}};
  const std::string modern = ContentsPageHtml("Birds & Bees", entries, ContentsLook::Modern);
  // The page carries a mark by which it is known again later. Making a page anew relies on it to
  // tell a page it may replace from one the author wrote.
  EXPECT_TRUE(IsMadeContentsPage(modern));
  EXPECT_THAT(modern, HasSubstr("<h1>Birds &amp; Bees</h1>"));
  // Links start with "../" because the page lies in the contents folder, one level below the book
  // folder. The quote in the path is escaped too, or it would end the attribute early.
  EXPECT_THAT(modern, HasSubstr("href=\"../a&quot;b.html\">Fish &amp; &lt;chips&gt;</a>"));
  // A folder has no page of its own to open, so its name stands in the list item without a link.
  EXPECT_THAT(modern, HasSubstr(">caf\xC3\xA9</li>"));
  EXPECT_THAT(modern, HasSubstr("class=\"heading\" style=\"padding-left: 44px\" href=\"../birds/wren.html#song\""));
  EXPECT_THAT(modern, HasSubstr("function onOpenPage(path)"));
  EXPECT_THAT(modern, HasSubstr("prefers-color-scheme: dark"));
  const std::string classic = ContentsPageHtml("Birds", entries, ContentsLook::Classic);
  EXPECT_NE(modern.substr(0, modern.find("</style>")), classic.substr(0, classic.find("</style>")));
  // The title alone is not enough for a page to count as made; an author may well call a page
  // Contents.
  EXPECT_FALSE(IsMadeContentsPage("<title>Contents</title>"));
}

// Stands in for the window a project reports to; these tests look only at files and settings.
class SilentHost : public project::ProjectHost {
 public:
  void CallPageScript(project::PagePane, std::string_view) override {}
  void NavigateBrowser(std::string_view) override {}
};

class MakeContentsPageTest : public ::testing::Test {
 protected:
  // The fixture gives the project what the checks ask for, such as templates, start page and
  // output file, since the test below expects CheckAll to find nothing. The contents bar starts
  // switched off, so that switching it on can be seen.
  MakeContentsPageTest() : folders(project::AppFolders::FromAppDir(t.str("app"))), project(folders, host) {
    t.write("app/Templates/Control Bar/Classic/index.html", "cb");
    t.write("app/Templates/Search Bar/Classic/index.html", "sb");
    t.write("book/index.html", "<title>Start</title>");
    t.write("book/birds/wren.html", "<title>Wren</title>");
    project.SetParamNoModify("Common", "EbookName", "Garden");
    project.SetParamNoModify("Compiler", "EbookFilesDir", t.str("book"));
    project.SetParamNoModify("Compiler", "EbookDefFile", t.str("book/index.html"));
    project.SetParamNoModify("Compiler", "ControlBarSubDir", "Classic");
    project.SetParamNoModify("Compiler", "SearchSubDir", "Classic");
    project.SetParamNoModify("Compiler", "OutEXEFile", t.str("out/book"));
    project.SetParamNoModify("ContentsBar", "Enabled", "0");
  }
  // Reads the file again at each call, so it shows the page as last written. The page has to
  // exist, as the read result is used without a check.
  std::string page() { return std::string(as_text(*base::ReadWholeFile(t.str("book/contents/index.html")))); }

  // The order matters: members are built as declared here, and folders needs the path from t,
  // while project needs both folders and host.
  quillet::testing::TempDir t;
  SilentHost host;
  project::AppFolders folders;
  project::Project project;
};

TEST_F(MakeContentsPageTest, MakesThePageSetsTheLeftPanelAndReplacesOnlyItsOwnPage) {
  auto made = MakeContentsPage(project.Snapshot(), false);
  ASSERT_TRUE(made) << made.error().describe();
  EXPECT_EQ(made->page, t.str("book/contents/index.html"));
  // Counts the pages listed, index.html and birds/wren.html, and not the contents page being made.
  EXPECT_EQ(made->pages, 2u);
  EXPECT_THAT(page(), HasSubstr("href=\"../birds/wren.html\">Wren</a>"));
  EXPECT_THAT(page(), HasSubstr("--head-bg: #f6f5f4"));  // the Classic look of the project's bar

  // Making the page works from a snapshot and leaves the project alone. This separate step enters
  // the page in the settings, so the check below needs a new snapshot.
  UseContentsPage(project, *made);
  EXPECT_EQ(project.GetParam("ContentsBar", "Enabled"), "1");
  EXPECT_EQ(project.GetParam("ContentsBar", "SearchBarOnly"), "0");
  EXPECT_EQ(project.GetPathParam("Compiler", "EbookContentsDefFile"), t.str("book/contents/index.html"));
  EXPECT_THAT(CheckAll(project.Snapshot(), quillet::testing::FakeIcons()), ::testing::IsEmpty())
      << "the made page passes every check";

  // Made again, it lists what the folder holds now, not itself.
  t.write("book/birds/robin.html", "<title>Robin</title>");
  // The page from the first call is already there and carries the mark, so it may be replaced.
  ASSERT_TRUE(MakeContentsPage(project.Snapshot(), false));
  EXPECT_THAT(page(), HasSubstr(">Robin</a>"));
  EXPECT_THAT(page(), Not(HasSubstr(">Contents</a>")));

  // An author's own page of that name is never replaced.
  t.write("book/contents/index.html", "<title>My own contents</title>");
  // The page now in place has no mark, so the call must fail and leave it untouched. The context
  // holds the path and the message the reason.
  auto refused = MakeContentsPage(project.Snapshot(), false);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().message, HasSubstr("a page of yours has this name"));
  EXPECT_EQ(refused.error().context, t.str("book/contents/index.html"));
  EXPECT_EQ(page(), "<title>My own contents</title>");
}

TEST_F(MakeContentsPageTest, RefusesWithoutABookFolderOrPages) {
  const struct {
    const char* book;
    const char* message;
  } cases[] = {{"missing", "the book folder does not exist"}, {"empty", "the book folder holds no pages"}};
  // Gives the second case a folder that exists but has only a picture in it. The first case names
  // a folder that is never made.
  t.write("empty/picture.png", "png");
  for (const auto& c : cases) {
    project.SetParamNoModify("Compiler", "EbookFilesDir", t.str(c.book));
    auto made = MakeContentsPage(project.Snapshot(), false);
    ASSERT_FALSE(made) << c.book;
    EXPECT_THAT(made.error().message, HasSubstr(c.message));
  }
  // The refusal has to come before anything is written, so no contents page may be left in the
  // folder.
  EXPECT_FALSE(base::FileExists(t.str("empty/contents/index.html")));
}

}  // namespace
}  // namespace quillet::compiler
