// CheckAll: every problem at once, each with the window's field and the setting's key.
#include "core/compiler/check_list.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/compiler/page_links.h"
#include "tests/support/fake_icons.h"
#include "tests/support/temp_dir.h"

namespace quillet::compiler {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The project needs a host to be constructed; this one ignores both calls, so the tests run
// without a window.
class SilentHost : public project::ProjectHost {
 public:
  void CallPageScript(project::PagePane, std::string_view) override {}
  void NavigateBrowser(std::string_view) override {}
};

// Builds a complete book on disk and a project that points at it, with nothing for CheckAll to
// report. Each test then breaks certain settings or adds files, so what it finds comes from its
// own changes.
class CheckListTest : public ::testing::Test {
 protected:
  CheckListTest() : folders(project::AppFolders::FromAppDir(t.str("app"))), project(folders, host) {
    t.write("app/Templates/Control Bar/Classic/index.html", "cb");
    t.write("app/Templates/Search Bar/Classic/index.html", "sb");
    // The links here and in the next pages cover forms that must resolve: a raw space, %20 for the
    // same space, a fragment after the file name, ../ and an outside address.
    t.write("book/index.html", "<a href='chapter one.html'>1</a> <a href=\"toc/list.html#top\">toc</a>");
    t.write("book/chapter one.html", "<img src='pics/bird.png'> <a href='http://example.org/'>out</a>");
    t.write("book/pics/bird.png", "png");
    t.write("book/toc/list.html", "<a href='../index.html'>start</a> <a href='../chapter%20one.html'>1</a>");
    set("Common", "EbookName", "Book");
    set("Compiler", "EbookFilesDir", t.str("book"));
    set("Compiler", "EbookDefFile", t.str("book/index.html"));
    set("Compiler", "ControlBarSubDir", "Classic");
    set("Compiler", "SearchSubDir", "Classic");
    set("Compiler", "OutEXEFile", t.str("out/book"));
    set("ContentsBar", "Enabled", "1");
    set("ContentsBar", "SearchBarOnly", "0");
    set("Compiler", "EbookContentsDir", t.str("book/toc"));
    set("Compiler", "EbookContentsDefFile", t.str("book/toc/list.html"));
  }

  // Section and key are joined with a hyphen in the reports: Common and EbookName come back as
  // Common-EbookName.
  void set(const char* section, const char* key, const std::string& value) {
    project.SetParamNoModify(section, key, value);
  }

  // code, the field's key and the path of each problem.
  std::vector<std::string> problems() {
    // The path comes last, so a problem without one leaves a trailing space, which the expected
    // strings must keep.
    std::vector<std::string> out;
    for (const CheckProblem& p : CheckAll(project.Snapshot(), icons))
      out.push_back(std::to_string(p.code) + " " + std::string(p.field.key) + " " + p.path);
    return out;
  }

  // Members are initialized in the order declared here, whatever the constructor's list says:
  // folders needs t, and project needs folders and host. Moving project up would hand it objects
  // that are not yet constructed.
  quillet::testing::TempDir t;
  SilentHost host;
  project::AppFolders folders;
  project::Project project;
  quillet::testing::FakeIcons icons;
};

TEST_F(CheckListTest, ASoundProjectHasNoProblem) { EXPECT_THAT(problems(), IsEmpty()); }

// The compile's check stops at the first of these; the list has them all, in the window's order.
TEST_F(CheckListTest, ListsEveryProblemAtOnce) {
  set("Common", "EbookName", "");
  set("Compiler", "EbookDefFile", t.str("book/missing.html"));
  set("Compiler", "EbookContentsDir", t.str("book"));
  set("Compiler", "ControlBarSubDir", "../../elsewhere");
  set("Compiler", "IconFile", t.str("missing.ico"));
  set("Compiler", "OutEXEFile", t.str("book/out"));
  // The order of the entries is part of the test. The contents folder is set without a closing
  // slash but reported with one. The output path is reported because it lies inside the book
  // folder, unlike the fixture's out/book.
  EXPECT_THAT(problems(), ElementsAre("99 Common-EbookName ", "2 Compiler-EbookDefFile " + t.str("book/missing.html"),
                                      "103 Compiler-EbookContentsDir " + t.str("book") + "/",
                                      "3 Compiler-ControlBarSubDir ", "2000 Compiler-IconFile " + t.str("missing.ico"),
                                      "4013 Compiler-OutEXEFile " + t.str("book/out")));
  // Entry 1 is the missing start page, the second in the list above. Its field id, DefFile,
  // differs from its settings key, Compiler-EbookDefFile.
  const std::vector<CheckProblem> all = CheckAll(project.Snapshot(), icons);
  EXPECT_EQ(FieldPlace(all[1].field), "Files › eBook files › Start page");
  EXPECT_EQ(all[1].reason, "The start page does not exist or lies outside the book folder.");
  EXPECT_EQ(all[1].field.id, "DefFile");
}

TEST_F(CheckListTest, AnIconThatIsNoPictureIsListedWithItsReason) {
  // The extension promises a PNG but the content is plain text, so a test of the name alone would
  // let it through.
  t.write("icon.png", "some text");
  set("Compiler", "IconFile", t.str("icon.png"));
  const std::vector<CheckProblem> all = CheckAll(project.Snapshot(), icons);
  // Must be an ASSERT: the lines below index the first entry, which an empty list does not have.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].code, kCheckIconNotPicture);
  EXPECT_EQ(all[0].path, t.str("icon.png"));
  EXPECT_EQ(all[0].reason,
            "The icon file is not a PNG, SVG or ICO picture: its content is not a PNG, SVG or ICO picture.");
  EXPECT_EQ(FieldPlace(all[0].field), "Files › eBook icon › Icon");
}

TEST_F(CheckListTest, ListsEveryNameTheBookCannotCarryAndEveryBrokenLink) {
  const std::string kCannotCarry =
      " The book cannot carry this file name: it holds a control character or bytes that are not UTF-8 text. "
      "Rename the file.";
  // A hex escape takes in every hex digit that follows it. \x01 ends here only because n is not
  // one; a name going on with a to f would change the byte. The page's own link resolves, so only
  // its name is reported.
  t.write("book/bad\x01name.html", "<a href='index.html'>ok</a>");
  t.write("book/toc/also\x7f.png", "x");
  t.write("book/latin1-caf\xE9.html", "x");
  // Names in other languages are carried, and links to them, raw or percent-encoded, are not broken.
  t.write("book/caf\xC3\xA9/na\xC3\xAFve.html", "<a href='../%E6%97%A5%E6%9C%AC%E8%AA%9E.html'>jp</a>");
  // This page and the one before link to each other, one with percent-encoded UTF-8 and the other
  // with raw bytes, and neither may be reported.
  t.write("book/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.html", "<a href='caf\xC3\xA9/na\xC3\xAFve.html'>naive</a>");
  t.write("book/broken.html",
          "<a href='gone.html'>1</a><a href='gone.html'>twice</a><img src='/eBook/pics/none.png'>"
          "<a href='#here'>same page</a><a href='mailto:a@b'>mail</a><script>'<a href=\"x.html\">'</script>");
  std::vector<std::string> seen;
  // The reason is kept because broken.html has two problems with the same code and path; only the
  // reason tells which link is meant. The repeated gone.html link counts once.
  for (const CheckProblem& p : CheckAll(project.Snapshot(), icons))
    seen.push_back(std::to_string(p.code) + " " + p.path + " " + p.reason);
  // Sorting makes the expected list independent of the order in which the files are visited.
  std::sort(seen.begin(), seen.end());
  EXPECT_THAT(seen,
              ElementsAre("1501 " + t.str("book/bad\x01name.html") + kCannotCarry,
                          "1501 " + t.str("book/latin1-caf\xE9.html") + kCannotCarry,
                          "1501 " + t.str("book/toc/also\x7f.png") + kCannotCarry,
                          "5000 " + t.str("book/broken.html") +
                              " The link /eBook/pics/none.png leads to no file "
                              "of the book.",
                          "5000 " + t.str("book/broken.html") + " The link gone.html leads to no file of the book."));
}

TEST_F(CheckListTest, AMissingBookFolderStillLetsTheOtherTestsRun) {
  set("Compiler", "EbookFilesDir", t.str("nowhere"));
  set("Compiler", "SearchSubDir", "a/b");
  // The start page and contents folder now lie outside the configured book folder, yet they add no
  // entries of their own. The search bar template is still tested, and a/b fails there.
  EXPECT_THAT(problems(),
              ElementsAre("1 Compiler-EbookFilesDir " + t.str("nowhere") + "/", "102 Compiler-SearchSubDir "));
}

// Attribute names match in either case, values may be unquoted, and entities are decoded, so
// p&amp;q.png is returned as p&q.png. Text that looks like a link inside a comment or a style
// block is skipped.
TEST(PageLinksTest, FindsHrefAndSrcOutsideScriptsAndComments) {
  EXPECT_THAT(PageLinks("<a HREF=one.html>1</a><!-- <a href='no.html'> --><img src=\"p&amp;q.png\">"
                        "<style>a { background: url('<a href=no2.html>') }</style><link href='s.css'>"),
              ElementsAre("one.html", "p&q.png", "s.css"));
  // The link is put after the page's folder and ../ stays unresolved. An empty result means there
  // is no book file to look for, as with an outside address or a place on the same page.
  EXPECT_EQ(LinkTarget("quillet://eBook/dir/page.html", "../x.html"), "quillet://eBook/dir/../x.html");
  EXPECT_EQ(LinkTarget("quillet://eBook/dir/page.html", "https://example.org/"), "");
  EXPECT_EQ(LinkTarget("quillet://eBook/dir/page.html", "#top"), "");
}

}  // namespace
}  // namespace quillet::compiler
