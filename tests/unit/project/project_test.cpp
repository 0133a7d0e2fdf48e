// Project: parameters, notices to the pages, new projects, project files and page names.
#include "core/project/project.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quillet::project {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records every page call as "cb:<call>" (control bar), "br:<call>" (browser) or "nav:<url>".
class RecordingHost : public ProjectHost {
 public:
  // The prefix keeps both panes in one list, so a test can check the order of calls across them.
  void CallPageScript(PagePane pane, std::string_view call) override {
    calls.push_back((pane == PagePane::ControlBar ? "cb:" : "br:") + std::string(call));
  }
  void NavigateBrowser(std::string_view url) override { calls.push_back("nav:" + std::string(url)); }
  // Hands over the list and leaves it empty, so each check sees only the calls made since the one
  // before.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

// The order of the members matters: the folders are derived from the temporary folder, and the
// project is built from the folders and the host. Moving one would use a member before it is
// constructed.
class ProjectTest : public ::testing::Test {
 protected:
  ProjectTest() : folders(AppFolders::FromAppDir(dir.str("app"))), project(folders, host) {}

  quillet::testing::TempDir dir;
  AppFolders folders;
  RecordingHost host;
  Project project;
};

// The control bar is told of a change only when the stored value differs, so setting 760 twice
// gives one notice.
TEST_F(ProjectTest, SetParamNotifiesOnlyRealChanges) {
  project.SetParam("Window", "InitWdt", "760");
  EXPECT_THAT(host.take(), ElementsAre("cb:onModify();"));
  project.SetParam("Window", "InitWdt", "760");
  EXPECT_THAT(host.take(), IsEmpty()) << "the same value changes nothing";
  project.SetParam("Window", "InitWdt", "761");
  EXPECT_THAT(host.take(), ElementsAre("cb:onModify();"));
  // Section and key are found whatever their case.
  EXPECT_EQ(project.GetParam("window", "INITWDT"), "761");

  // Stores the value without the onModify notice. Notices must be on again afterwards, which the
  // next ordinary change proves.
  project.SetParamNoModify("Window", "InitWdt", "762");
  EXPECT_THAT(host.take(), IsEmpty());
  EXPECT_TRUE(project.NotifyEnabled());
  project.SetParam("Window", "InitWdt", "763");
  EXPECT_THAT(host.take(), ElementsAre("cb:onModify();"));
}

TEST_F(ProjectTest, SetParamReplacesInPlaceAppendsAndRemoves) {
  project.SetParam("A", "x", "1");
  project.SetParam("B", "y", "2");
  // The name matches whatever its case, so the line keeps its place but takes the new spelling,
  // "a-X".
  project.SetParam("a", "X", "3");
  EXPECT_THAT(project.Params().lines(), ElementsAre("a-X=3", "B-y=2"));
  // Setting an empty value removes the line, and reading it afterwards gives the empty string, the
  // same as for a name never set.
  project.SetParam("A", "x", "");
  EXPECT_THAT(project.Params().lines(), ElementsAre("B-y=2"));
  EXPECT_EQ(project.GetParam("A", "x"), "");
}

// The flag tells whether the output file exists, and this notice comes before onModify.
TEST_F(ProjectTest, OutputPathChangeIsAnnouncedOnlyForExactName) {
  const std::string exe = dir.write("out/book.exe", "x");
  project.SetParam("Compiler", "OutEXEFile", exe);
  EXPECT_THAT(host.take(), ElementsAre("cb:onOutFileChange(true);", "cb:onModify();"));
  // The silent setter holds back onModify but not the output notice, as the page still has to
  // learn about the file.
  project.SetParamNoModify("Compiler", "OutEXEFile", dir.str("out/none.exe"));
  EXPECT_THAT(host.take(), ElementsAre("cb:onOutFileChange(false);"));
  // In another case the name still replaces the same line, but the output notice needs the exact
  // spelling and is not sent.
  project.SetParam("compiler", "outexefile", exe);
  EXPECT_THAT(host.take(), ElementsAre("cb:onModify();"));
  EXPECT_THAT(project.Params().lines(), ElementsAre("compiler-outexefile=" + exe));
}

TEST_F(ProjectTest, ShortOutputPathCountsAsMissing) {
  // Relative output paths resolve against the project's folder, where both files exist.
  ASSERT_TRUE(project.OpenProject(dir.write("p.qlb", "")));
  dir.write("a.exe", "x");
  dir.write("abc.exe", "x");
  dir.write("abcd.exe", "x");
  // Discards the notices that opening the project caused, so that each case below sees only its
  // own.
  host.take();
  const struct {
    const char* path;
    const char* notice;
  } cases[] = {{"a.exe", "cb:onOutFileChange(false);"},
               {"abc.exe", "cb:onOutFileChange(false);"},
               {"abcd.exe", "cb:onOutFileChange(true);"}};
  // All three files exist, so the answer depends on the length of the path as written: 5 and 7
  // characters count as missing, 8 does not. The resolved path would be long enough in every case.
  for (const auto& c : cases) {
    project.SetParamNoModify("Compiler", "OutEXEFile", c.path);
    EXPECT_THAT(host.take(), ElementsAre(c.notice)) << c.path;
  }
}

// The positions matter because the lines are kept in the order they were set, which is also the
// order they are listed in.
TEST_F(ProjectTest, FreshProjectListsDefaultsInOrderAndEndsWithIdAndName) {
  // A fixed number makes the ID predictable: 42 is padded to "000000042".
  project.SetIdSource([] { return 42u; });
  ASSERT_TRUE(project.CreateProject());
  // The output path default announces itself even while the defaults are set silently.
  EXPECT_THAT(host.take(), ElementsAre("cb:onOutFileChange(false);", "cb:onFilePathChange();", "cb:onNew();",
                                       "br:InitVals();", "cb:onOutFileChange(false);"));
  const auto& lines = project.Params().lines();
  // Fatal, because the checks below index up to 82 and would run past the end of a shorter list.
  ASSERT_EQ(lines.size(), 83u);
  EXPECT_EQ(lines[0], "Common-Author=Author Name");
  EXPECT_EQ(lines[5], "Compiler-OutEXEFileEdited=0");
  EXPECT_EQ(lines[6], "Compiler-OutEXEFile=" + folders.app_output_dir + "Untitled_eBook");
  // Derived from the default book name, with its space turned into an underscore.
  EXPECT_EQ(lines[7], "Compiler-ControlBarSubDir=Modern");
  EXPECT_EQ(lines[8], "Compiler-SearchSubDir=Modern");
  EXPECT_EQ(lines[10], "Window-Minimize=1");
  EXPECT_EQ(lines[19], "Window-RestoreSize=1");
  EXPECT_EQ(lines[21], "Brsr-DisableAltKeys=1");
  EXPECT_EQ(lines[33], "BrsrContext-Enabled=1");
  EXPECT_EQ(lines[51], "BrsrContext-QuilletCaption=eBook Quillet");
  EXPECT_EQ(lines[52], "ControlBar-Show=1");
  EXPECT_EQ(lines[64], "Search-HighlightEnabled=1");
  EXPECT_EQ(lines[68], "BottomBar-Enabled=1");
  EXPECT_EQ(lines[72], "ContentsBar-Enabled=0");
  EXPECT_EQ(lines[80], "ContentsBar-SplitterWidth=4");
  // The ID and the name are set after all defaults, so they come last.
  EXPECT_EQ(lines[81], "Common-EbookID=000000042");
  EXPECT_EQ(lines[82], "Common-EbookName=Untitled eBook");
  EXPECT_EQ(project.ProjectFilePath(), "");
}

TEST_F(ProjectTest, TemplateKeepsSettingsButGetsFreshIdentity) {
  const std::string tpl = dir.write("tpl.qlb",
                                    "Compiler-EbookFilesDir=/books/a\r\nCommon-EbookID=000000001\r\n"
                                    "Common-EbookName=Old\r\nCompiler-OutEXEFileEdited=1\r\n"
                                    "Compiler-OutEXEFile=/elsewhere/old.exe\r\nWindow-InitWdt=900\r\n");
  // Gives the project a file path first, so the empty path checked further down shows a real reset
  // and not the initial state.
  ASSERT_TRUE(project.SaveProject(dir.str("saved.qlb")));
  project.SetIdSource([] { return 7u; });
  ASSERT_TRUE(project.CreateProjectFrom(tpl));
  // The replaced values keep their lines' places in the template: the ID, the name, the edited
  // flag and the output path are new, while the pages folder and the window width survive.
  EXPECT_THAT(project.Params().lines(),
              ElementsAre("Compiler-EbookFilesDir=/books/a", "Common-EbookID=000000007",
                          "Common-EbookName=Untitled eBook", "Compiler-OutEXEFileEdited=0",
                          "Compiler-OutEXEFile=" + folders.app_output_dir + "Untitled_eBook", "Window-InitWdt=900"));
  EXPECT_EQ(project.ProjectFilePath(), "") << "a project made from a template is untitled";

  // A template that does not exist is no failure: the call succeeds and makes a default project.
  ASSERT_TRUE(project.CreateProjectFrom(dir.str("missing.qlb")));
  EXPECT_EQ(project.GetParam("Common", "Author"), "Author Name") << "a missing template gives the defaults";
}

TEST_F(ProjectTest, SaveAndOpenRoundTrip) {
  ASSERT_TRUE(project.CreateProject());
  // The value holds an equals sign itself, so reading the line back must split at the first one
  // only.
  project.SetParam("Common", "Copyright", "a=b <br> c");
  // Saving does not create folders, so the target has to exist.
  std::filesystem::create_directories(dir.path() / "projects");
  const std::string path = dir.str("projects/p.qlb");
  host.take();
  ASSERT_TRUE(project.SaveProject(path));
  EXPECT_THAT(host.take(), ElementsAre("cb:onFilePathChange();", "cb:onSave();"));
  EXPECT_EQ(quillet::testing::read_file(path), project.Params().serialize());
  EXPECT_EQ(project.ProjectFileName(), "p.qlb");

  // The default output path lies outside the projects folder, so it is not rewritten on saving and
  // the lines can be compared as they are.
  const auto saved = project.Params().lines();
  // Shares the host with the first project, whose notices were already taken, so the list below
  // belongs to this one.
  Project other(folders, host);
  ASSERT_TRUE(other.OpenProject(path));
  EXPECT_EQ(other.Params().lines(), saved);
  EXPECT_EQ(other.ProjectFilePath(), path);
  EXPECT_THAT(host.take(),
              ElementsAre("cb:onFilePathChange();", "cb:onOpen();", "br:InitVals();", "cb:onOutFileChange(false);"));
}

TEST_F(ProjectTest, OpenSkipsTheOpenPathAndMissingFiles) {
  const std::string path = dir.write("p.qlb", "A-x=1\r\n");
  ASSERT_TRUE(project.OpenProject(path));
  project.SetParam("A", "x", "changed");
  host.take();
  // Opening the path that is already open succeeds without reading the file, otherwise the unsaved
  // value would be lost.
  ASSERT_TRUE(project.OpenProject(path));
  EXPECT_EQ(project.GetParam("A", "x"), "changed") << "re-opening keeps unsaved changes";
  // A missing file also reports success, so a caller has to look at the path or the notices to
  // learn that nothing was opened.
  ASSERT_TRUE(project.OpenProject(dir.str("missing.qlb")));
  EXPECT_EQ(project.ProjectFilePath(), path);
  EXPECT_THAT(host.take(), IsEmpty());
}

TEST_F(ProjectTest, SaveFailureKeepsThePath) {
  const std::string path = dir.write("p.qlb", "A-x=1\r\n");
  ASSERT_TRUE(project.OpenProject(path));
  host.take();
  // The parent folders do not exist. The project must keep its old path and tell the pages
  // nothing, or they would show a save that never happened.
  const Status saved = project.SaveProject(dir.str("no/such/folder/p.qlb"));
  EXPECT_FALSE(saved);
  EXPECT_EQ(project.ProjectFilePath(), path);
  EXPECT_THAT(host.take(), IsEmpty());
}

TEST_F(ProjectTest, FailedSaveLeavesTheOldFileWhole) {
  const std::string path = dir.write("p.qlb", "A-x=1\r\n");
  ASSERT_TRUE(project.OpenProject(path));
  project.SetParam("A", "x", "2");
  // A folder where the save writes its temporary copy makes the write fail before the rename.
  std::filesystem::create_directory(path + ".saving");
  EXPECT_FALSE(project.SaveProject(path));
  // The old value 1 is still on disk although the project in memory already holds 2.
  EXPECT_EQ(quillet::testing::read_file(path), "A-x=1\r\n");
}

TEST_F(ProjectTest, ResetIdGivesNineDigits) {
  // The list covers short numbers, the edge at 999999999, which is never given out as an ID, and a
  // ten-digit value that has to be brought down to nine digits.
  for (uint32_t n : {0u, 5u, 123456789u, 999999998u, 999999999u, 4294967295u}) {
    project.SetIdSource([n] { return n; });
    project.ResetId();
    const std::string id = project.GetParam("Common", "EbookID");
    EXPECT_EQ(id.size(), 9u) << n;
    EXPECT_NE(id, "999999999") << n;
  }
  project.SetIdSource([] { return 5u; });
  project.ResetId();
  EXPECT_EQ(project.GetParam("Common", "EbookID"), "000000005");

  Project real(folders, host);  // the built-in generator
  // One draw could have nine digits by luck, so many are taken to catch a number that was not
  // padded.
  for (int i = 0; i < 100; ++i) {
    real.ResetId();
    EXPECT_THAT(real.GetParam("Common", "EbookID"), ::testing::MatchesRegex("[0-9]{9}"));
  }
}

// Case does not matter for known names. An unknown name is ignored without any navigation, and
// adding a query does not change that.
TEST_F(ProjectTest, OpenPageMapsKnownNamesOnly) {
  project.OpenPage("Files");
  project.OpenPage("ABOUT");
  project.OpenPage("help");
  project.OpenPage("help?folder=%2Fx");
  EXPECT_THAT(host.take(),
              ElementsAre("nav:quillet://quillet/pages/files.html", "nav:quillet://quillet/pages/about.html"));
}

// A page can be opened with a query (the Files page takes a dropped folder from it); whatever the
// query holds, the address stays that page's.
TEST_F(ProjectTest, OpenPageCarriesAQueryThatCannotChangeThePage) {
  // Text that is already escaped stays as it is: %2F does not become %252F.
  project.OpenPage("files?folder=%2Fbooks%2Fharbour%2F");
  // Characters that could end the query or alter the path are escaped: the slash to %2F, the space
  // to %20, # to %23 and ? to %3F. The two dots may stay, since without a slash they cannot lead
  // to another page.
  project.OpenPage("Files?folder=/books/../x #top?y");
  // An empty query is dropped together with its question mark.
  project.OpenPage("files?");
  EXPECT_THAT(host.take(), ElementsAre("nav:quillet://quillet/pages/files.html?folder=%2Fbooks%2Fharbour%2F",
                                       "nav:quillet://quillet/pages/files.html?folder=%2Fbooks%2F..%2Fx%20%23top%3Fy",
                                       "nav:quillet://quillet/pages/files.html"));
}

TEST_F(ProjectTest, RelativePathsResolveAgainstTheProjectFolder) {
  EXPECT_EQ(project.ResolvePath("book"), "book") << "untitled: left as written";
  const std::string path = dir.write("projects/p.qlb", "Compiler-EbookFilesDir=../book\r\n");
  ASSERT_TRUE(project.OpenProject(path));
  // The folder and the value are simply joined, so ".." remains in the result. Code that compares
  // such paths has to normalise them first.
  EXPECT_EQ(project.GetPathParam("Compiler", "EbookFilesDir"), dir.str("projects") + "/../book");
  // Absolute paths and the empty string pass through unchanged. An empty value must not turn into
  // the project's folder.
  EXPECT_EQ(project.ResolvePath("/abs/x"), "/abs/x");
  EXPECT_EQ(project.ResolvePath(""), "");
}

TEST_F(ProjectTest, SnapshotIsACopyThatLaterEditsDoNotReach) {
  const std::string path = dir.write("projects/p.qlb", "Compiler-EbookFilesDir=book\r\nCommon-EbookName=A\r\n");
  ASSERT_TRUE(project.OpenProject(path));
  // Holds its own parameters, file path and folders, so it can go on resolving relative paths
  // without the project.
  const ProjectSnapshot snapshot = project.Snapshot();
  project.SetParam("Common", "EbookName", "B");
  EXPECT_EQ(snapshot.GetParam("Common", "EbookName"), "A");
  EXPECT_EQ(snapshot.file_path, path);
  EXPECT_EQ(snapshot.GetPathParam("Compiler", "EbookFilesDir"), dir.str("projects") + "/book");
  EXPECT_EQ(snapshot.folders.app_dir, folders.app_dir);
}

// Relative folders are rewritten so that they still lead to the same place from the new project
// file. Saved from p to other, "pages" becomes "../p/pages"; saved to p/sub it becomes "../pages".
// IconFile and TempDir stay as written here, as does the absolute path. Window-InitWdt has the
// same value, "pages", but is untouched because its key does not name a path.
TEST_F(ProjectTest, RelativePathsKeepTheirFoldersWhenTheProjectMoves) {
  const std::string tpl = dir.write("p/p.qlb",
                                    "Compiler-EbookFilesDir=pages\r\nCompiler-EbookDefFile=pages/index.html\r\n"
                                    "Compiler-EbookContentsDir=pages/toc/\r\nCompiler-IconFile=x\r\n"
                                    "Compiler-TempDir=tmp\r\nCompiler-EbookContentsDefFile=/abs/list.html\r\n"
                                    "Window-InitWdt=pages\r\n");
  struct Case {
    const char* name;
    std::string saved_as;
    std::vector<std::string> expected;
  };
  // clang-format off
  const Case cases[] = {
      {"OtherFolder", dir.str("other/x.qlb"),
       {"Compiler-EbookFilesDir=../p/pages", "Compiler-EbookDefFile=../p/pages/index.html",
        "Compiler-EbookContentsDir=../p/pages/toc/", "Compiler-IconFile=x", "Compiler-TempDir=tmp",
        "Compiler-EbookContentsDefFile=/abs/list.html", "Window-InitWdt=pages"}},
      {"SubFolder", dir.str("p/sub/x.qlb"),
       {"Compiler-EbookFilesDir=../pages", "Compiler-EbookDefFile=../pages/index.html",
        "Compiler-EbookContentsDir=../pages/toc/", "Compiler-IconFile=x", "Compiler-TempDir=tmp",
        "Compiler-EbookContentsDefFile=/abs/list.html", "Window-InitWdt=pages"}},
      {"SameFolder", dir.str("p/copy.qlb"),
       {"Compiler-EbookFilesDir=pages", "Compiler-EbookDefFile=pages/index.html",
        "Compiler-EbookContentsDir=pages/toc/", "Compiler-IconFile=x", "Compiler-TempDir=tmp",
        "Compiler-EbookContentsDefFile=/abs/list.html", "Window-InitWdt=pages"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The save does not create the target folder itself.
    std::filesystem::create_directories(std::filesystem::path(c.saved_as).parent_path());
    // Made from the template and saved elsewhere, and opened and saved elsewhere: both keep the folders.
    ASSERT_TRUE(project.CreateProjectFrom(tpl));
    // The new project has no file yet, so relative paths are resolved against the template's
    // folder until it is saved.
    EXPECT_EQ(project.GetPathParam("Compiler", "EbookFilesDir"), dir.str("p") + "/pages");
    ASSERT_TRUE(project.SaveProject(c.saved_as));
    auto lines = project.Params().lines();
    // Creating from the template appends lines it lacks, such as the ID, so only its own seven are
    // compared.
    lines.resize(7);
    EXPECT_EQ(lines, c.expected);

    Project opened(folders, host);
    ASSERT_TRUE(opened.OpenProject(tpl));
    ASSERT_TRUE(opened.SaveProject(c.saved_as));
    // Opening adds no lines, so here the whole list can be compared.
    lines = opened.Params().lines();
    EXPECT_EQ(lines, c.expected);
    // The value contains ".." and the pages folder was never created, so both sides are normalised
    // with the variant that accepts missing paths.
    EXPECT_EQ(std::filesystem::weakly_canonical(opened.GetPathParam("Compiler", "EbookFilesDir")),
              std::filesystem::weakly_canonical(dir.path() / "p/pages"));
  }
}

// On saving, an absolute path below the project's folder is written relative to it, so the folder
// can be moved as a whole.
TEST_F(ProjectTest, SavedFileHoldsPathsBelowItsFolderRelative) {
  const std::string folder = dir.str("p") + "/";
  const struct {
    const char* key;
    std::string value;
    std::string written;
  } cases[] = {
      {"EbookFilesDir", folder + "pages/", "pages/"},
      {"EbookDefFile", folder + "pages/index.html", "pages/index.html"},
      {"IconFile", folder + "art/icon.png", "art/icon.png"},
      {"OutEXEFile", folder + "out/My_Book", "out/My_Book"},
      {"EbookContentsDir", "/elsewhere/toc/", "/elsewhere/toc/"},
      {"EbookContentsDefFile", folder + "../sibling/list.html", folder + "../sibling/list.html"},
      {"TempDir", folder, folder},
  };
  std::filesystem::create_directories(dir.path() / "p");
  ASSERT_TRUE(project.CreateProject());
  for (const auto& c : cases) project.SetParam("Compiler", c.key, c.value);
  ASSERT_TRUE(project.SaveProject(folder + "book.qlb"));
  // The shortening affects the file alone; the open project keeps the values it was given.
  for (const auto& c : cases) EXPECT_EQ(project.GetParam("Compiler", c.key), c.value) << "in memory: " << c.key;

  Project opened(folders, host);
  ASSERT_TRUE(opened.OpenProject(folder + "book.qlb"));
  for (const auto& c : cases) {
    EXPECT_EQ(opened.GetParam("Compiler", c.key), c.written) << c.key;
    // Compared as text after removing "..", because the files named here do not exist.
    EXPECT_EQ(std::filesystem::path(opened.GetPathParam("Compiler", c.key)).lexically_normal(),
              std::filesystem::path(c.value).lexically_normal())
        << "names the same place: " << c.key;
  }
}

// With neither a file nor a template there is no folder for "pages" to be relative to, so the save
// leaves it alone. From then on it is resolved against the folder of the saved file.
TEST_F(ProjectTest, UntitledProjectWithoutATemplateKeepsValuesAsWritten) {
  ASSERT_TRUE(project.CreateProject());
  project.SetParam("Compiler", "EbookFilesDir", "pages");
  ASSERT_TRUE(project.SaveProject(dir.str("p.qlb")));
  EXPECT_EQ(project.GetParam("Compiler", "EbookFilesDir"), "pages");
  EXPECT_EQ(project.GetPathParam("Compiler", "EbookFilesDir"), dir.str("pages"));
}

}  // namespace
}  // namespace quillet::project
