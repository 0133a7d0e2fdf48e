// Application folders, version text and proposed output names.
#include "core/project/app_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/project/out_file_path.h"
#include "tests/support/ordinary_rights.h"
#include "tests/support/temp_dir.h"

namespace quillet::project {
namespace {

// The folder is given with and without its final slash, and both spellings must give the same
// results, since the other paths are built by appending to app_dir.
TEST(AppFoldersTest, DerivesEveryFolderFromTheAppDir) {
  for (const char* app_dir : {"/opt/quillet", "/opt/quillet/"}) {
    const AppFolders f = AppFolders::FromAppDir(app_dir);
    EXPECT_EQ(f.app_dir, "/opt/quillet/");
    EXPECT_EQ(f.app_guide_file, "/opt/quillet/guide");
    EXPECT_EQ(f.app_proj_dir, "/opt/quillet/Projects/");
    EXPECT_EQ(f.app_default_project, "/opt/quillet/Projects/default.qlb");
    EXPECT_EQ(f.app_ctrl_bar_templates_dir, "/opt/quillet/Templates/Control Bar/");
    EXPECT_EQ(f.app_search_bar_templates_dir, "/opt/quillet/Templates/Search Bar/");
    EXPECT_EQ(f.app_temp_dir, "/opt/quillet/Temp/");
    EXPECT_EQ(f.app_output_dir, "/opt/quillet/Output/");
  }
}

// Takes the fallback in steps: a writable folder, the environment variables, the redirection by
// itself, a path that cannot exist, and a folder without write permission.
TEST(AppFoldersTest, ReadOnlyAppDirMovesTheWritableFoldersToTheUsersFolders) {
  quillet::testing::TempDir t;
  const std::string app = t.str("app/");
  std::filesystem::create_directories(app);
  EXPECT_EQ(AppFolders::ForProgramIn(app).app_temp_dir, app + "Temp/") << "a writable folder keeps everything";

  const char* saved_data = std::getenv("XDG_DATA_HOME");
  const char* saved_cache = std::getenv("XDG_CACHE_HOME");
  // The values are copied because setenv may invalidate what getenv returned. After this the two
  // pointers serve only to tell an unset variable from a set one.
  const std::string old_data = saved_data ? saved_data : "";
  const std::string old_cache = saved_cache ? saved_cache : "";
  struct Case {
    const char* data;
    const char* cache;
    std::string want_data;
    std::string want_cache;
  };
  // Read from the environment so that the expected fallback paths hold for whichever user runs the
  // test.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const Case cases[] = {
      {"/x/data", "/x/cache", "/x/data/quillet/", "/x/cache/quillet/"},
      // Relative or empty values do not count, as the base-directory rules say.
      {"relative/data", "", home + "/.local/share/quillet/", home + "/.cache/quillet/"},
  };
  for (const Case& c : cases) {
    ::setenv("XDG_DATA_HOME", c.data, 1);
    ::setenv("XDG_CACHE_HOME", c.cache, 1);
    const UserFolders user = UserFolders::FromEnvironment();
    EXPECT_EQ(user.data_dir, c.want_data);
    EXPECT_EQ(user.cache_dir, c.want_cache);
  }
  // A variable that was unset is removed again, not set to empty, so that the rest of the program
  // sees the environment it started with. The checks further down read it too.
  saved_data ? ::setenv("XDG_DATA_HOME", old_data.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  saved_cache ? ::setenv("XDG_CACHE_HOME", old_cache.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");

  AppFolders f = AppFolders::FromAppDir("/usr/lib/quillet");
  // Only what the program writes moves: projects and output go to the data folder, temporary files
  // to the cache folder. The guide and the templates are read from the application folder and stay
  // there.
  UseUserFolders(f, {"/home/a/.local/share/quillet/", "/home/a/.cache/quillet/"});
  EXPECT_EQ(f.app_dir, "/usr/lib/quillet/");
  EXPECT_EQ(f.app_guide_file, "/usr/lib/quillet/guide");
  EXPECT_EQ(f.app_ctrl_bar_templates_dir, "/usr/lib/quillet/Templates/Control Bar/");
  EXPECT_EQ(f.app_proj_dir, "/home/a/.local/share/quillet/Projects/");
  EXPECT_EQ(f.app_default_project, "/home/a/.local/share/quillet/Projects/default.qlb");
  EXPECT_EQ(f.app_output_dir, "/home/a/.local/share/quillet/Output/");
  EXPECT_EQ(f.app_temp_dir, "/home/a/.cache/quillet/Temp/");

  // A folder nobody can write to, the superuser included.
  const AppFolders unreachable = AppFolders::ForProgramIn("/dev/null/app");
  // /dev/null is a device, so no folder can be created below it whatever rights the user has. The
  // guide path is still derived from the folder that was given.
  EXPECT_EQ(unreachable.app_temp_dir, UserFolders::FromEnvironment().cache_dir + "Temp/");
  EXPECT_EQ(unreachable.app_guide_file, "/dev/null/app/guide");

  // Read and search rights remain but write is taken away, which is what should trigger the
  // fallback.
  std::filesystem::permissions(app, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Root ignores permission bits, so the check has to run with ordinary rights to mean anything.
  // The three folders are joined into one string because a single value is handed back.
  const std::string ro = quillet::testing::RunWithOrdinaryRights([&] {
    const AppFolders f = AppFolders::ForProgramIn(app);
    return f.app_temp_dir + "\n" + f.app_proj_dir + "\n" + f.app_ctrl_bar_templates_dir;
  });
  // Write permission returns as soon as the answer is known, so the folder can be changed and
  // removed again.
  std::filesystem::permissions(app, std::filesystem::perms::owner_all);
  EXPECT_EQ(ro, UserFolders::FromEnvironment().cache_dir + "Temp/\n" + UserFolders::FromEnvironment().data_dir +
                    "Projects/\n" + app + "Templates/Control Bar/");
}

// Root may write an installed folder, but the package owns it: the user's folders are used.
TEST(AppFoldersTest, InstalledFolderIsNeverWrittenWhoeverRunsTheProgram) {
  const UserFolders user = UserFolders::FromEnvironment();
  // These are judged by location alone, so the result is the same whether or not the folder exists
  // or the user could write to it.
  for (const char* installed : {"/usr/lib/", "/usr/lib/quillet/", "/opt/quillet/"}) {
    SCOPED_TRACE(installed);
    EXPECT_TRUE(IsInstalledAppDir(installed));
    const AppFolders f = AppFolders::ForProgramIn(installed);
    EXPECT_EQ(f.app_temp_dir, user.cache_dir + "Temp/");
    EXPECT_EQ(f.app_proj_dir, user.data_dir + "Projects/");
    EXPECT_EQ(f.app_ctrl_bar_templates_dir, std::string(installed) + "Templates/Control Bar/");
  }
  // The match is on whole folder names from the root of the path. "/usrlocal/app/" merely begins
  // with the letters of /usr, and "/srv/opt/app/" has opt further down, so neither counts as
  // installed.
  for (const char* built : {"/home/me/quillet/build/app/", "/tmp/app/", "/usrlocal/app/", "/srv/opt/app/"}) {
    EXPECT_FALSE(IsInstalledAppDir(built)) << built;
  }
}

// The front and back checks are fatal because the rest relies on an absolute path ending in a
// slash, the form to which folder names are appended.
TEST(AppFoldersTest, RunningAppDirIsTheTestProgramsFolder) {
  const auto dir = RunningAppDir();
  ASSERT_TRUE(dir);
  ASSERT_EQ(dir->front(), '/');
  ASSERT_EQ(dir->back(), '/');
  // The folder holds the running program itself.
  const auto self = std::filesystem::canonical("/proc/self/exe");
  // Entries are compared by file identity, not by name, so the test does not depend on what the
  // program is called.
  bool found = false;
  for (const auto& e : std::filesystem::directory_iterator(*dir))
    found = found || std::filesystem::equivalent(e.path(), self);
  EXPECT_TRUE(found) << *dir;
}

// The output folder is left out at startup, and its absence is checked as well.
TEST(AppFoldersTest, StartupCreatesProjectAndTempFoldersOnly) {
  quillet::testing::TempDir t;
  const AppFolders f = AppFolders::FromAppDir(t.str("app"));
  ASSERT_TRUE(CreateStartupFolders(f));
  EXPECT_TRUE(std::filesystem::is_directory(f.app_proj_dir));
  EXPECT_TRUE(std::filesystem::is_directory(f.app_temp_dir));
  EXPECT_FALSE(std::filesystem::exists(f.app_output_dir));
  // A plain file sits where the application folder should be, so creating folders below it must
  // fail and be reported.
  t.write("blocked", "a file where the app folder should be");
  EXPECT_FALSE(CreateStartupFolders(AppFolders::FromAppDir(t.str("blocked"))));
}

// The minor number is padded to at least two digits and never cut: 5 gives "2.05" and 120 gives
// "3.120". Without the padding, 1.9 and 1.09 could not be told apart from the text.
TEST(AppFoldersTest, VersionPadsTheMinorNumber) {
  const struct {
    unsigned major, minor;
    const char* text;
  } cases[] = {{1, 15, "1.15"}, {2, 5, "2.05"}, {3, 120, "3.120"}, {1, 9, "1.09"}, {0, 0, "0.00"}};
  for (const auto& c : cases) EXPECT_EQ(FormatAppVersion(c.major, c.minor), c.text);
  EXPECT_THAT(AppVersion(), ::testing::MatchesRegex("[0-9]+\\.[0-9][0-9]+")) << QUILLET_VERSION;
}

// Each unwanted character becomes one underscore, so the length is kept. The six characters of
// "../../" turn into six underscores and the result cannot leave the output folder. Dots are
// replaced too, so "2.5" does not look like a file extension, while the bytes of non-ASCII letters
// pass unchanged.
TEST(AppFoldersTest, GenOutFilePathKeepsTheWholeNameInTheOutputFolder) {
  const AppFolders f = AppFolders::FromAppDir("/q");
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"Untitled eBook", "Untitled_eBook"},
      {"Python 3.11 Documentation", "Python_3_11_Documentation"},
      {"My Book: Volume 2.5", "My_Book__Volume_2_5"},
      {"a\"*.:<>?\\|b", "a_________b"},
      {"x/y", "x_y"},
      {"../../etc/passwd", "______etc_passwd"},
      {"Caf\xC3\xA9 de la Gare du Nord", "Caf\xC3\xA9_de_la_Gare_du_Nord"},
  };
  for (const auto& c : cases) EXPECT_EQ(GenOutFilePath(f, c.name), std::string("/q/Output/") + c.file) << c.name;
  // Only the listed characters are replaced: the slash is not in " ." and stays.
  EXPECT_EQ(ReplaceChars("a b.c/d", " .", '_'), "a_b_c/d");
}

}  // namespace
}  // namespace quillet::project
