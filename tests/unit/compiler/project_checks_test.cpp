// CheckErrors: every result code, the containment rules and the space tests.
#include "core/compiler/project_checks.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/archive/container.h"
#include "core/compiler/file_dir_procs.h"
#include "tests/support/fake_icons.h"
#include "tests/support/ordinary_rights.h"
#include "tests/support/temp_dir.h"

namespace quillet::compiler {
namespace {

namespace fs = std::filesystem;

// The checks need a Project but no pages, so calls to the page panes and the browser go nowhere.
class SilentHost : public project::ProjectHost {
 public:
  void CallPageScript(project::PagePane, std::string_view) override {}
  void NavigateBrowser(std::string_view) override {}
};

// Answers the staging folder's file system and the output's separately.
class FakeVolumes : public VolumeQuery {
 public:
  explicit FakeVolumes(std::string staging) : m_staging(std::move(staging)) {}
  // Both answers start at 1 << 40 bytes, a tebibyte, so space cannot be the reason for a result
  // unless a test lowers one of them.
  int64_t FreeBytes(const std::string& path) const override { return staging(path) ? staging_free : output_free; }
  uint64_t ClusterSize(const std::string&) const override { return cluster; }
  // The staging folder is fixed on device 1, and output_device starts as 1 too, so by default both
  // share one file system. Setting it to 2 separates them.
  std::optional<uint64_t> Device(const std::string& path) const override { return staging(path) ? 1 : output_device; }

  int64_t staging_free = int64_t{1} << 40;
  int64_t output_free = int64_t{1} << 40;
  uint64_t output_device = 1;
  uint64_t cluster = 4096;

 private:
  // A plain comparison of text: a path counts as staging when it begins with the folder given to
  // the constructor, so a test that sets another TempDir gets the output's answers for it.
  bool staging(const std::string& path) const { return path.rfind(m_staging, 0) == 0; }
  std::string m_staging;
};

// A file with a sound container behind some program bytes: an earlier book.
void make_book(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  // Each stream here is a temporary that is closed at the end of its statement, so the bytes are
  // on file before the next step opens the same path.
  std::ofstream(path, std::ios::binary) << std::string(5000, 'p');
  // The order matters: the placeholder goes in behind the program bytes and yields the position
  // that signing needs, the archive bytes follow it, and only then is the container signed. An
  // ASSERT that fails here leaves only this helper; the calling test goes on.
  auto at = archive::AppendPlaceholderTrailer(path);
  ASSERT_TRUE(at);
  std::ofstream(path, std::ios::binary | std::ios::app) << "archive";
  ASSERT_TRUE(archive::SignContainer(path, *at));
}

class ProjectChecksTest : public ::testing::Test {
 protected:
  // The initialisers rely on the order of the members: t comes first, folders is built from its
  // path, project needs folders and host, and volumes takes the Temp path from folders. The body
  // then sets up a project that passes, so each test has to spoil only what it is about.
  ProjectChecksTest()
      : folders(project::AppFolders::FromAppDir(t.str("app"))), project(folders, host), volumes(folders.app_temp_dir) {
    t.write("app/Templates/Control Bar/Classic/index.html", "cb");
    t.write("app/Templates/Search Bar/Classic/index.html", "sb");
    t.write("book/index.html", std::string(5000, 'i'));  // 8192 on the disk
    t.write("book/toc/list.html", "toc");                // 4096
    // Something already in the application's own staging folder, to show that a check neither
    // removes it nor objects to it.
    t.write("app/Temp/old/leftover.txt", "x");
    set("Common", "EbookName", "Book");
    set("Compiler", "EbookFilesDir", t.str("book"));
    set("Compiler", "EbookDefFile", t.str("book/index.html"));
    set("Compiler", "ControlBarSubDir", "Classic");
    set("Compiler", "SearchSubDir", "Classic");
    set("Compiler", "OutEXEFile", t.str("out/book.exe"));
    set("ContentsBar", "Enabled", "1");
    set("ContentsBar", "SearchBarOnly", "0");
    set("Compiler", "EbookContentsDir", t.str("book/toc"));
    set("Compiler", "EbookContentsDefFile", t.str("book/toc/list.html"));
  }

  void set(const char* section, const char* key, const std::string& value) {
    project.SetParamNoModify(section, key, value);
  }
  // A new snapshot is taken on each call, so parameters set since the last one count. The whole
  // outcome is kept for tests that also look at the notes.
  int32_t check() {
    outcome = CheckErrors(project.Snapshot(), icons, volumes);
    return outcome.code;
  }
  // 300000 + book (8192 + 4096) + control bar (4096) + search bar (4096).
  static constexpr uint64_t kNeeded = 300000 + 8192 + 4096 + 4096 + 4096;

  quillet::testing::TempDir t;
  project::AppFolders folders;
  SilentHost host;
  project::Project project;
  FakeVolumes volumes;
  quillet::testing::FakeIcons icons;
  CheckOutcome outcome;
};

TEST_F(ProjectChecksTest, GoodProjectPassesAndTouchesNothing) {
  EXPECT_EQ(check(), kCheckOk);
  EXPECT_EQ(outcome.error_notes, "");
  EXPECT_TRUE(fs::exists(fs::path(folders.app_temp_dir) / "old/leftover.txt")) << "a check removes nothing";

  set("Compiler", "TempDir", t.str("stage/deep"));
  EXPECT_EQ(check(), kCheckOk);
  EXPECT_FALSE(fs::exists(t.path() / "stage")) << "nor does it create anything";
}

TEST_F(ProjectChecksTest, StagingFolderNamedByTheProjectMustHoldNothingElse) {
  const std::string precious = t.write("documents/thesis.txt", "years of work");
  set("Compiler", "TempDir", t.str("documents"));
  // The staging path gains a closing slash, and the notes below carry it in that same form.
  EXPECT_EQ(GetProjectPaths(project.Snapshot()).staging_dir, t.str("documents") + "/");
  EXPECT_EQ(check(), kCheckStagingNotUsable);
  EXPECT_EQ(outcome.error_notes, t.str("documents") + "/");
  EXPECT_EQ(quillet::testing::read_file(precious), "years of work");

  struct Case {
    const char* name;
    std::vector<std::string> entries;  // folders made inside the staging folder
    int32_t code;
  };
  // A staging folder may be absent, empty, or hold folders named like those in EarlierCompiles.
  // One entry of another name beside them is enough for a refusal.
  const Case cases[] = {
      {"Missing", {}, kCheckOk},
      {"Empty", {""}, kCheckOk},
      {"EarlierCompiles", {"quillet-compile-a1b2c3", "quillet-new-d4e5f6"}, kCheckOk},
      {"OtherFolder", {"quillet-compile-a1b2c3", "photos"}, kCheckStagingNotUsable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path stage = t.path() / "stages" / c.name;
    // An empty list makes no folder at all, while an empty entry joins to the stage folder itself
    // and creates just that. This is the difference between Missing and Empty.
    for (const std::string& e : c.entries) fs::create_directories(stage / e);
    set("Compiler", "TempDir", stage.string());
    EXPECT_EQ(check(), c.code);
  }
  set("Compiler", "TempDir", "/tm");  // shorter than 4 characters: the application's own folder
  EXPECT_EQ(GetProjectPaths(project.Snapshot()).staging_dir, folders.app_temp_dir);
  EXPECT_EQ(check(), kCheckOk) << "the application's folder is used even with others' leftovers in it";
}

TEST_F(ProjectChecksTest, BookFolderAndStagingFolderMustNotNest) {
  // An author's book folder inside the application's Temp folder is refused, and stays whole.
  const std::string page = t.write("app/Temp/mybook/index.html", "my pages");
  set("Compiler", "EbookFilesDir", t.str("app/Temp/mybook"));
  set("Compiler", "EbookDefFile", page);
  set("ContentsBar", "Enabled", "0");
  // The contents bar was switched off above because its folder is still in the old book and would
  // lie outside the new one, which has a result code of its own.
  EXPECT_EQ(check(), kCheckBookInStaging);
  EXPECT_EQ(outcome.error_notes, folders.app_temp_dir);
  EXPECT_EQ(quillet::testing::read_file(page), "my pages");

  set("Compiler", "EbookFilesDir", t.str("book"));
  set("Compiler", "EbookDefFile", t.str("book/index.html"));
  set("Compiler", "TempDir", t.str("book/.stage"));
  EXPECT_EQ(check(), kCheckBookInStaging) << "a staging folder inside the book would end up in the book";
  // The same place reached through a link is the same place.
  fs::create_directory_symlink(t.path() / "app/Temp", t.path() / "temp-link");
  set("Compiler", "TempDir", "");
  set("Compiler", "EbookFilesDir", t.str("temp-link/mybook"));
  set("Compiler", "EbookDefFile", t.str("temp-link/mybook/index.html"));
  // The book folder's path as written lies outside Temp, so a comparison of the two texts would
  // let it through. Both have to be resolved before they are compared.
  EXPECT_EQ(check(), kCheckBookInStaging);
}

struct ParamCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> params;  // "Section-Key" -> value; "@" stands for the temp dir
  int32_t code;
};

class ProjectChecksParamTest : public ProjectChecksTest, public ::testing::WithParamInterface<ParamCase> {};

// Each case changes the passing project only in the parameters it lists. NoName spoils both the
// name and the book folder and expects the code for the name, so it also fixes which of the two
// tests comes first.
TEST_P(ProjectChecksParamTest, GivesItsCode) {
  for (const auto& [name, value] : GetParam().params) {
    // Only the first dash separates section and key, so the name must contain one.
    const size_t dash = name.find('-');
    std::string v = value;
    // The temporary folder is not known when the table is built, so a leading "@" is replaced
    // here: "@/book/" becomes the folder's path plus "/book/".
    if (v.rfind("@", 0) == 0) v = t.str() + v.substr(1);
    set(name.substr(0, dash).c_str(), name.substr(dash + 1).c_str(), v);
  }
  // These files are made for every case, whether it uses them or not. The name booklet begins with
  // "book", so a containment test that compared only the start of the path would take
  // booklet/a.html for a page of the book.
  t.write("booklet/a.html", "a");
  t.write("book/other/x.html", "x");
  t.write("app/Templates/Control Bar/Bare/readme.txt", "no index");
  t.write("icons/big.png", "picture 1024x1024");
  // The same extension as big.png but no picture in it: the icon cases are told apart by content,
  // not by file name.
  t.write("icons/text.png", "some text");
  t.write("icons/empty.ico", "");
  EXPECT_EQ(check(), GetParam().code);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codes, ProjectChecksParamTest,
    ::testing::Values(
        ParamCase{"NoName", {{"Common-EbookName", ""}, {"Compiler-EbookFilesDir", ""}}, kCheckNoBookName},
        ParamCase{"NoBookFolder", {{"Compiler-EbookFilesDir", "@/nobook"}}, kCheckNoBookFolder},
        ParamCase{"BookFolderIsAFile", {{"Compiler-EbookFilesDir", "@/book/index.html"}}, kCheckNoBookFolder},
        ParamCase{"NoStartPage", {{"Compiler-EbookDefFile", "@/book/none.html"}}, kCheckBadStartPage},
        ParamCase{"StartPageInSubFolder", {{"Compiler-EbookDefFile", "@/book/toc/list.html"}}, kCheckOk},
        ParamCase{"StartPageBesideBook", {{"Compiler-EbookDefFile", "@/booklet/a.html"}}, kCheckBadStartPage},
        ParamCase{"BookFolderWithSlash", {{"Compiler-EbookFilesDir", "@/book/"}}, kCheckOk},
        ParamCase{"NoControlBarKey", {{"Compiler-ControlBarSubDir", ""}}, kCheckBadControlBarTemplate},
        ParamCase{"NoControlBarFolder", {{"Compiler-ControlBarSubDir", "Gone"}}, kCheckBadControlBarTemplate},
        ParamCase{"ControlBarWithoutIndex", {{"Compiler-ControlBarSubDir", "Bare"}}, kCheckBadControlBarTemplate},
        ParamCase{"NoContentsFolder", {{"Compiler-EbookContentsDir", "@/book/none"}}, kCheckBadContentsFolder},
        ParamCase{"ContentsOutsideBook", {{"Compiler-EbookContentsDir", "@/booklet"}, {"Compiler-EbookContentsDefFile", "@/booklet/a.html"}},
                  kCheckBadContentsFolder},
        ParamCase{"ContentsIsBook", {{"Compiler-EbookContentsDir", "@/book"}}, kCheckContentsIsBook},
        ParamCase{"ContentsIsBookSpelledOtherwise", {{"Compiler-EbookContentsDir", "@/book/toc/../"}}, kCheckContentsIsBook},
        ParamCase{"NoContentsStart", {{"Compiler-EbookContentsDefFile", "@/book/toc/none.html"}}, kCheckBadContentsStartPage},
        ParamCase{"ContentsStartOutside", {{"Compiler-EbookContentsDefFile", "@/book/other/x.html"}}, kCheckBadContentsStartPage},
        ParamCase{"NoSearchBar", {{"Compiler-SearchSubDir", ""}}, kCheckBadSearchBarTemplate},
        ParamCase{"SearchBarOnlySkipsPanelTests",
                  {{"ContentsBar-SearchBarOnly", "1"}, {"Compiler-SearchSubDir", ""}, {"Compiler-EbookContentsDir", ""}},
                  kCheckOk},
        ParamCase{"PanelOffSkipsPanelTests", {{"ContentsBar-Enabled", "0"}, {"Compiler-SearchSubDir", "Gone"}}, kCheckOk},
        // Template names are plain folder names under Templates/: anything else could pack any folder,
        // even while the left panel that shows the search bar is off.
        ParamCase{"ControlBarUpAndOver", {{"Compiler-ControlBarSubDir", "../Search Bar/Classic"}}, kCheckBadControlBarTemplate},
        ParamCase{"ControlBarAbsolute", {{"Compiler-ControlBarSubDir", "@/app/Templates/Control Bar/Classic"}},
                  kCheckBadControlBarTemplate},
        ParamCase{"ControlBarDot", {{"Compiler-ControlBarSubDir", "."}}, kCheckBadControlBarTemplate},
        ParamCase{"SearchBarUpAndOver", {{"Compiler-SearchSubDir", "../Control Bar/Classic"}}, kCheckBadSearchBarTemplate},
        ParamCase{"SearchBarUpAndOverWithPanelOff",
                  {{"ContentsBar-Enabled", "0"}, {"Compiler-SearchSubDir", "../Control Bar/Classic"}},
                  kCheckBadSearchBarTemplate},
        ParamCase{"SearchBarFarUpWithPanelOff", {{"ContentsBar-Enabled", "0"}, {"Compiler-SearchSubDir", "../../.."}},
                  kCheckBadSearchBarTemplate},
        ParamCase{"NoIcon", {{"Compiler-IconFile", "@/icons/none.ico"}}, kCheckNoIconFile},
        ParamCase{"IconFolder", {{"Compiler-IconFile", "@/icons"}}, kCheckNoIconFile},
        ParamCase{"IconPicture", {{"Compiler-IconFile", "@/icons/big.png"}}, kCheckOk},
        ParamCase{"IconNoPicture", {{"Compiler-IconFile", "@/icons/text.png"}}, kCheckIconNotPicture},
        ParamCase{"IconEmpty", {{"Compiler-IconFile", "@/icons/empty.ico"}}, kCheckIconNotPicture},
        ParamCase{"IconOfOneCharacterIsLookedFor", {{"Compiler-IconFile", "x"}}, kCheckNoIconFile},
        ParamCase{"NoOutFile", {{"Compiler-OutEXEFile", ""}}, kCheckNoOutFile}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ProjectChecksTest, LetterCaseTellsFoldersApart) {
  // On this system /Book and /book are different folders: a start page in the other one would
  // not be in the book.
  t.write("Book/index.html", "x");
  set("Compiler", "EbookDefFile", t.str("Book/index.html"));
  EXPECT_EQ(check(), kCheckBadStartPage);
}

TEST_F(ProjectChecksTest, FailingEarlyLeavesTheStagingFolderAlone) {
  set("Compiler", "EbookDefFile", t.str("book/none.html"));
  // The wrong start page ends the check, and the old leftover in the staging folder must still be
  // there afterwards.
  EXPECT_EQ(check(), kCheckBadStartPage);
  EXPECT_TRUE(fs::exists(fs::path(folders.app_temp_dir) / "old/leftover.txt"));
}

TEST_F(ProjectChecksTest, NamesInAnyLanguagePassAndEveryUnprintableNameIsReported) {
  t.write("book/caf\xC3\xA9/na\xC3\xAFve.html", "x");
  t.write("book/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.html", "x");
  EXPECT_EQ(check(), kCheckOk) << "letters beyond ASCII are carried";

  // One bad name is a plain control character, the other is a Latin-1 byte inside a folder whose
  // own name is fine, so the search has to go on after the first find and down into sub-folders.
  const std::string tab = t.write("book/tab\tname.html", "x");
  const std::string latin1 = t.write("book/caf\xC3\xA9/caf\xE9.html", "x");
  // This name is bad as well, but it lies in a dot folder and must be missing from the notes.
  t.write("book/.svn/bell\x07.txt", "hidden");
  EXPECT_EQ(check(), kCheckUnprintableName);
  // Every name at once, not only one of them.
  EXPECT_THAT(outcome.error_notes, ::testing::AnyOf(tab + "; " + latin1, latin1 + "; " + tab));

  // Once these two are gone only the one in .svn is left, and the notes of the earlier failure
  // must be gone from the new outcome.
  fs::remove(tab);
  fs::remove(latin1);
  EXPECT_EQ(check(), kCheckOk) << "names inside a dot folder are not searched";
  EXPECT_EQ(outcome.error_notes, "");
}

TEST_F(ProjectChecksTest, SearchBarTemplateIsMeasuredOnlyWithThePanel) {
  // The template's folder name stays valid, so only the walk through its files can find the line
  // break in this name. With SearchBarOnly set that walk is left out, and the same file does no
  // harm.
  t.write("app/Templates/Search Bar/Classic/line\nbreak.js", "x");
  EXPECT_EQ(check(), kCheckUnprintableName);
  set("ContentsBar", "SearchBarOnly", "1");
  EXPECT_EQ(check(), kCheckOk);
}

TEST_F(ProjectChecksTest, StagingSpace) {
  // kNeeded is 320480: 300000, plus 8192 for the 5000-byte page, plus 4096 for each of the three
  // small files. Having exactly that much is enough.
  volumes.staging_free = kNeeded;
  EXPECT_EQ(check(), kCheckOk);  // with the output on another file system
  volumes.output_device = 2;
  volumes.output_free = kNeeded;
  EXPECT_EQ(check(), kCheckOk);

  // One byte less, 320479, is refused, and the notes give the number of bytes needed rather than
  // the number free.
  volumes.staging_free = kNeeded - 1;
  EXPECT_EQ(check(), kCheckNoStagingSpace);
  EXPECT_EQ(outcome.error_notes, std::to_string(kNeeded));

  // A negative answer must count as too little. Turned into an unsigned number for the comparison,
  // -1 would be the largest value there is and would pass.
  volumes.staging_free = -1;  // unreadable
  EXPECT_EQ(check(), kCheckNoStagingSpace);

  // With clusters of 1 << 30 bytes the four files round up to 4 GiB, on top of the fixed 300000.
  // The free space is put back to a tebibyte so that the size itself is the cause, not a lack of
  // room.
  volumes.cluster = uint64_t{1} << 30;  // four files of a gigabyte each
  volumes.staging_free = int64_t{1} << 40;
  EXPECT_EQ(check(), kCheckTooLarge);
  EXPECT_EQ(outcome.error_notes, "");
}

TEST_F(ProjectChecksTest, OutputSpaceCountsBothCopiesOnOneFileSystem) {
  volumes.output_device = 1;  // same as the staging folder
  // While the output shares the staging folder's file system, twice the amount is needed: 640960
  // bytes pass and 640959 do not. The staging space stays at its large default, so only the output
  // test can fail.
  volumes.output_free = 2 * static_cast<int64_t>(kNeeded);
  EXPECT_EQ(check(), kCheckOk);
  volumes.output_free -= 1;
  EXPECT_EQ(check(), kCheckNoOutputSpace);

  // On a file system of its own the output needs a single copy, so the limit falls back to 320480.
  volumes.output_device = 2;
  volumes.output_free = kNeeded;
  EXPECT_EQ(check(), kCheckOk);
  volumes.output_free = kNeeded - 1;
  EXPECT_EQ(check(), kCheckNoOutputSpace);
  volumes.output_free = -1;
  EXPECT_EQ(check(), kCheckNoOutputSpace);
}

TEST_F(ProjectChecksTest, OutputIsReplacedOnlyWhenItIsABook) {
  const std::string out = t.str("out/book.exe");
  const std::string project_file = t.str("p.qlb");
  // Saving gives the project a file of its own, which the two ProjectFile cases then name as the
  // output, once directly and once by way of "out/..".
  ASSERT_TRUE(project.SaveProject(project_file));
  struct Case {
    const char* name;
    std::string output;
    // Run just before its own case, not while the table is built, because each round first wipes
    // the out folder. It also sees that folder as the wipe left it.
    std::function<void()> prepare;
    int32_t code;
    std::string notes;
  };
  // clang-format off
  const Case cases[] = {
      {"NewFile", out, [] {}, kCheckOk, ""},
      {"EarlierBook", out, [&] { make_book(out); }, kCheckOk, ""},
      {"ProjectFile", project_file, [] {}, kCheckOutputIsProject, ""},
      {"ProjectFileOtherSpelling", t.str("out/../p.qlb"), [] {}, kCheckOutputIsProject, ""},
      {"PageOfTheBook", t.str("book/index.html"), [] {}, kCheckOutputInBook, ""},
      {"NewFileInTheBook", t.str("book/toc/book.exe"), [] {}, kCheckOutputInBook, ""},
      {"InsideStaging", folders.app_temp_dir + "book.exe", [] {}, kCheckOutputInStaging, folders.app_temp_dir},
      {"SomeoneElsesFile", out, [&] { t.write("out/book.exe", "an essay"); }, kCheckOutputNotABook, out},
      {"Folder", out, [&] { fs::create_directories(out); }, kCheckOutputIsFolder, ""},
      {"ReadOnlyBook", out, [&] { make_book(out); fs::permissions(out, fs::perms::owner_read); },
       kCheckOutputNotWritable, "Permission denied"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // The EarlierBook, SomeoneElsesFile, Folder and ReadOnlyBook cases all put something different
    // at the same path, so what the last one left has to go first. The error code keeps a failure
    // from throwing out of the loop.
    fs::remove_all(t.path() / "out", ec);
    c.prepare();
    set("Compiler", "OutEXEFile", c.output);
    // The superuser is not bound by permission bits, so run as root the ReadOnlyBook case would
    // find the file writable. Code and notes are joined into one string because that is what comes
    // back from the helper.
    const std::string answer = quillet::testing::RunWithOrdinaryRights([&] {
      const int32_t code = check();
      return std::to_string(code) + " " + outcome.error_notes;
    });
    // With empty notes both sides end in a space after the code, so the space has to stay in both.
    EXPECT_EQ(answer, std::to_string(c.code) + " " + c.notes);
  }
  // "Common-EbookName=" is 17 characters long. Finding it at the start shows that the checks
  // naming the project file as their output did not overwrite it.
  EXPECT_EQ(quillet::testing::read_file(project_file).substr(0, 17), "Common-EbookName=");
}

// A named pipe would make the check (and then the build) wait for a writer forever; a device or a
// socket is no book either. The alarm turns a check that waits into a failed test.
TEST_F(ProjectChecksTest, OutputThatIsNoRegularFileIsRefused) {
  // Nothing in the fixture creates the out folder, and mkfifo does not make parent folders.
  fs::create_directories(t.path() / "out");
  const std::string pipe = t.str("out/pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ::alarm(60);
  // The one alarm covers both rounds. If a check blocks on the pipe, SIGALRM ends the whole test
  // program; the call after the loop cancels it for the tests that follow.
  for (const std::string& output : {pipe, std::string("/dev/null")}) {
    set("Compiler", "OutEXEFile", output);
    EXPECT_EQ(check(), kCheckOutputNotRegular) << output;
    EXPECT_EQ(outcome.error_notes, output);
  }
  ::alarm(0);
}

TEST(TemplateNameTest, OnlyPlainFolderNames) {
  // Dots are refused only when they make up the whole of "." or "..", so "..a" and "x.." are
  // ordinary names.
  for (const char* good : {"Classic", "My Bar", "a.b", "..a", "x..", "\xC3\xA9"})
    EXPECT_TRUE(IsTemplateName(good)) << good;
  // The backslash is refused along with the slash, although on this system it is a legal character
  // in a file name.
  for (const char* bad : {"", ".", "..", "../x", "a/b", "/etc", "a\\b", "..\\x", "Classic/"}) {
    EXPECT_FALSE(IsTemplateName(bad)) << bad;
  }
  // The length is given because a view made from the bare literal would end at the zero byte and
  // test only "a", which is a good name.
  EXPECT_FALSE(IsTemplateName(std::string_view("a\0b", 3)));
}

TEST_F(ProjectChecksTest, TemplateOutsideTemplatesGivesNoFolderToCopy) {
  set("Compiler", "ControlBarSubDir", "../..");
  set("Compiler", "SearchSubDir", "/home");
  // A refused template name yields an empty path, so no folder outside Templates is ever handed on
  // for copying.
  const ProjectPaths paths = GetProjectPaths(project.Snapshot());
  EXPECT_EQ(paths.control_bar_template, "");
  EXPECT_EQ(paths.search_bar_template, "");
}

// A build writes the new book beside the old one and renames it over it, so a book that is
// running is replaced like any other; a running program that is no book still is not.
TEST_F(ProjectChecksTest, RunningOutputIsReplacedOnlyWhenItIsABook) {
  fs::create_directories(t.path() / "out");
  for (const bool is_book : {true, false}) {
    SCOPED_TRACE(is_book ? "running book" : "running program");
    const std::string running = t.str(is_book ? "out/running-book" : "out/running-program");
    // A real program is needed, since the test has to have it running. The container added below
    // lies behind the executable's own data, which does not stop it from being started.
    fs::copy_file("/bin/sleep", running);
    if (is_book) {
      auto at = archive::AppendPlaceholderTrailer(running);
      ASSERT_TRUE(at);
      std::ofstream(running, std::ios::binary | std::ios::app) << "archive";
      ASSERT_TRUE(archive::SignContainer(running, *at));
    }
    // Execution needs the owner's x bit, and write permission is given as well so that the file's
    // mode cannot be what refuses the output.
    fs::permissions(running, fs::perms::owner_all);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child replaces itself with the copy, which sleeps for 30 seconds, longer than the check
    // should take. If exec fails, _exit leaves at once without running the test program's own
    // clean-up in the child.
    if (child == 0) {
      ::execl(running.c_str(), running.c_str(), "30", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Wait until the child runs the copy (exec done), so that it cannot be opened for writing.
    for (int i = 0; i < 200; ++i) {
      char target[256] = {};
      const std::string exe = "/proc/" + std::to_string(child) + "/exe";
      // readlink adds no terminating zero, so the text is built from the length it returns. A path
      // longer than 255 characters would be cut and never match.
      const ssize_t n = ::readlink(exe.c_str(), target, sizeof target - 1);
      // Until exec succeeds the link still names the test program. After 200 tries of 10 ms, about
      // two seconds, the loop gives up and the check runs anyway.
      if (n > 0 && std::string(target, static_cast<size_t>(n)) == running) break;
      ::usleep(10000);
    }
    set("Compiler", "OutEXEFile", running);
    // Linux refuses to open a running program for writing, and for a book that must not count as
    // an output that cannot be written. The plain copy of sleep is refused for what it is, not for
    // running.
    EXPECT_EQ(check(), is_book ? kCheckOk : kCheckOutputNotABook);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
}

TEST_F(ProjectChecksTest, RealFileSystemAnswers) {
  // The tests above use made-up numbers; this one asks the system itself, for paths that mostly do
  // not exist yet.
  const VolumeQuery real;
  EXPECT_GT(real.FreeBytes(t.str("no/such/file.exe")), 0) << "answered for the nearest existing folder";
  EXPECT_GT(real.ClusterSize(t.str()), 0u);
  EXPECT_EQ(real.Device(t.str("no/such")), real.Device(t.str()));
  // Called without a volume query, so the check uses its default one, and the fixture's project
  // must pass on the real disk too.
  EXPECT_EQ(CheckErrors(project.Snapshot(), icons).code, kCheckOk);
}

TEST(ContainmentTest, FileInsideAndFolderWithin) {
  EXPECT_TRUE(IsFileInside("/b/x.html", "/b"));
  EXPECT_TRUE(IsFileInside("/b/x.html", "/b/"));
  EXPECT_TRUE(IsFileInside("/b/s/x.html", "/b"));
  // "/booklet" begins with "/b" as text, so the folder's name has to be followed by a slash to
  // count as containing it.
  EXPECT_FALSE(IsFileInside("/booklet/x.html", "/b"));
  // A folder is not a file inside itself, whereas IsFolderWithin below does count a folder as
  // within itself.
  EXPECT_FALSE(IsFileInside("/b", "/b"));
  // An empty folder contains nothing. Adding a slash to it without this rule would give "/", the
  // start of every absolute path.
  EXPECT_FALSE(IsFileInside("/x.html", ""));
  EXPECT_TRUE(IsFolderWithin("/b", "/b/"));
  EXPECT_TRUE(IsFolderWithin("/b/toc", "/b"));
  EXPECT_FALSE(IsFolderWithin("/bt", "/b"));
  // The order of the arguments matters: the inner folder comes first and the outer one second.
  EXPECT_FALSE(IsFolderWithin("/b", "/b/toc"));
}

}  // namespace
}  // namespace quillet::compiler
