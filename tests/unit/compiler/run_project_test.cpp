/*
 * Checks that RunProject hands the output path to the launcher only when there is a file at it.
 * One project goes through three states in turn, and the launcher's list of started paths, which
 * is not cleared between them, shows what each call did.
 */
#include "core/compiler/run_project.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quillet::compiler {
namespace {

using quillet::testing::TempDir;

struct NoPages : project::ProjectHost {
  void CallPageScript(project::PagePane, std::string_view) override {}
  void NavigateBrowser(std::string_view) override {}
};

struct RecordingLauncher : Launcher {
  std::vector<std::string> started;
  void RunFile(const std::string& path) override { started.push_back(path); }
};

TEST(RunProjectTest, StartsTheOutputOnlyWhenItExists) {
  TempDir dir;
  NoPages host;
  project::Project project(project::AppFolders::FromAppDir(dir.str("app")), host);
  RecordingLauncher launcher;

  project.SetParam("Compiler", "OutEXEFile", dir.str("out/book.exe"));
  RunProject(project, launcher);
  EXPECT_TRUE(launcher.started.empty());

  dir.write("out/book.exe", "program");
  RunProject(project, launcher);
  EXPECT_EQ(launcher.started, std::vector<std::string>{dir.str("out/book.exe")});

  // A folder at the output path is not a program to start.
  project.SetParam("Compiler", "OutEXEFile", dir.str("out"));
  // The list still holds the start from the step before, so a size of 1 means this call added
  // nothing.
  RunProject(project, launcher);
  EXPECT_EQ(launcher.started.size(), 1u);
}

}  // namespace
}  // namespace quillet::compiler
