// The compiler window's command line: a project file named by a later start is made absolute
// against that start's folder, not the running compiler's.
#include "apps/quillet/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quillet::compiler_app {
namespace {

namespace fs = std::filesystem;

TEST(CompilerCommandLineTest, ProjectFilesAreMadeAbsoluteAgainstTheStartsFolder) {
  testing::TempDir tmp;
  const fs::path root = fs::canonical(tmp.path());
  fs::create_directories(root / "books" / "tide");
  std::ofstream(root / "books" / "tide" / "tide.qlb") << "[Common]\n";
  fs::create_directory_symlink(root / "books" / "tide", root / "link");

  struct Case {
    std::vector<std::string> arguments;
    std::string working_folder;
    std::string project_file;
    bool automation;
  };
  const std::string books = (root / "books").string();
  const Case cases[] = {
      {{}, books, "", false},
      {{"--automation"}, books, "", true},
      {{"tide/tide.qlb"}, books, books + "/tide/tide.qlb", false},
      // An existing file is named by its real path, through any link.
      {{"../link/tide.qlb"}, books, books + "/tide/tide.qlb", false},
      // A file still to be made is only tidied up, relative to the folder given.
      {{"new/../fresh.qlb"}, books, books + "/fresh.qlb", false},
      {{"/elsewhere/./x.qlb"}, books, "/elsewhere/x.qlb", false},
      // Options are not project files; the last word that is one counts.
      {{"-v", "tide/tide.qlb", "--automation", "other.qlb"}, books, books + "/other.qlb", true},
  };
  for (const Case& c : cases) {
    const CompilerArguments parsed = ParseCompilerArguments(c.arguments, c.working_folder);
    EXPECT_EQ(parsed.project_file, c.project_file) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.automation, c.automation) << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace quillet::compiler_app
