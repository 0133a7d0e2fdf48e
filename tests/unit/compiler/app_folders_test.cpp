// Application folders, version text and proposed output names.
#include "core/compiler/app_folders.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/compiler/out_file_path.h"
#include "tests/support/temp_dir.h"

namespace quillet::compiler {
namespace {

TEST(AppFoldersTest, DerivesEveryFolderFromTheAppDir) {
  // A closing slash on the input is optional: both spellings must give the same folders, with
  // exactly one slash before each appended name.
  for (const char* app_dir : {"/opt/quillet", "/opt/quillet/"}) {
    const AppFolders f = AppFolders::FromAppDir(app_dir);
    EXPECT_EQ(f.app_dir, "/opt/quillet/");
    EXPECT_EQ(f.app_guide_file, "/opt/quillet/guide.exe");
    EXPECT_EQ(f.app_proj_dir, "/opt/quillet/Projects/");
    EXPECT_EQ(f.app_default_project, "/opt/quillet/Projects/default.qlb");
    EXPECT_EQ(f.app_ctrl_bar_templates_dir, "/opt/quillet/Templates/Control Bar/");
    EXPECT_EQ(f.app_search_bar_templates_dir, "/opt/quillet/Templates/Search Bar/");
    EXPECT_EQ(f.app_temp_dir, "/opt/quillet/Temp/");
    EXPECT_EQ(f.app_output_dir, "/opt/quillet/Output/");
  }
}

TEST(AppFoldersTest, RunningAppDirIsTheTestProgramsFolder) {
  const auto dir = RunningAppDir();
  ASSERT_TRUE(dir);
  ASSERT_EQ(dir->front(), '/');
  ASSERT_EQ(dir->back(), '/');
  // The folder holds the running program itself.
  const auto self = std::filesystem::canonical("/proc/self/exe");
  bool found = false;
  // equivalent compares the files themselves, not the spelling of their paths, so a folder reached
  // by another route still matches. Once found is true, the remaining entries are no longer
  // compared.
  for (const auto& e : std::filesystem::directory_iterator(*dir)) found = found || std::filesystem::equivalent(e.path(), self);
  EXPECT_TRUE(found) << *dir;
}

TEST(AppFoldersTest, StartupCreatesProjectAndTempFoldersOnly) {
  quillet::testing::TempDir t;
  const AppFolders f = AppFolders::FromAppDir(t.str("app"));
  ASSERT_TRUE(CreateStartupFolders(f));
  EXPECT_TRUE(std::filesystem::is_directory(f.app_proj_dir));
  EXPECT_TRUE(std::filesystem::is_directory(f.app_temp_dir));
  EXPECT_FALSE(std::filesystem::exists(f.app_output_dir));
  // A regular file cannot hold subfolders, so creating the project folder below it has to fail and
  // the failure has to reach the caller.
  t.write("blocked", "a file where the app folder should be");
  EXPECT_FALSE(CreateStartupFolders(AppFolders::FromAppDir(t.str("blocked"))));
}

// The minor number is padded to at least two digits and never cut: 2 and 5 give 2.05, while 3 and
// 120 give 3.120. The pattern for the built-in version asks for the same two digits.
TEST(AppFoldersTest, VersionPadsTheMinorNumber) {
  const struct {
    unsigned major, minor;
    const char* text;
  } cases[] = {{1, 15, "1.15"}, {2, 5, "2.05"}, {3, 120, "3.120"}, {1, 9, "1.09"}, {0, 0, "0.00"}};
  for (const auto& c : cases) EXPECT_EQ(FormatAppVersion(c.major, c.minor), c.text);
  EXPECT_THAT(AppVersion(), ::testing::MatchesRegex("[0-9]+\\.[0-9][0-9]+")) << QUILLET_VERSION;
}

// Spaces and the characters "*.:<>?\| each become one underscore, and the name is cut to 15
// characters before .exe is added. "My Book: Volume 2.5" becomes "My_Book__Volume_2_5" and is cut
// after "Volume". The limit counts characters, not bytes: 15 accented letters take 30 bytes and
// all stay. A slash is kept, so x/y names a file in a subfolder x, and an empty name leaves just
// the extension.
TEST(AppFoldersTest, GenOutFilePathReplacesAndCuts) {
  const AppFolders f = AppFolders::FromAppDir("/q");
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"Untitled eBook", "Untitled_eBook.exe"},
      {"My Book: Volume 2.5", "My_Book__Volume.exe"},
      {"a\"*.:<>?\\|b", "a_________b.exe"},
      {"x/y", "x/y.exe"},
      {"", ".exe"},
      {"Caf\xC3\xA9 de la Gare du Nord", "Caf\xC3\xA9_de_la_Gare.exe"},  // 15 characters, the accent whole
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(GenOutFilePath(f, c.name), std::string("/q/Output/") + c.file) << c.name;
}

}  // namespace
}  // namespace quillet::compiler
