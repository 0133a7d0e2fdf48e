// Reading project files: the lines they hold, and damage refused with the line it lies on.
#include "core/project/project_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/project/project.h"
#include "tests/support/temp_dir.h"

namespace quillet::project {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using namespace std::string_literals;

// The text is a std::string with its own length, since a C string would end at the very byte being
// tested.
struct NulCase {
  const char* name;
  std::string text;
  int line;  // the line the error names
};

TEST(ProjectFileTest, NulByteIsDamageNamingItsLine) {
  const NulCase kCases[] = {
      {"FirstByte", "\0A-x=1\r\n"s, 1},
      {"InsideTheFirstLine", "A-x=1\0\r\nB-y=2\r\n"s, 1},
      {"AfterCrLf", "A-x=1\r\nB-y=2\r\nC-\0z=3\r\n"s, 3},
      {"AfterLoneCr", "A-x=1\rB-y=2\r\0"s, 3},
      {"AfterLoneLf", "A-x=1\n\nB-y=2\n\0\n"s, 4},
      {"OnlyTheFirstCounts", "A-x=1\r\n\0\r\n\0"s, 2},
  };
  for (const NulCase& c : kCases) {
    auto parsed = ParseProjectFile(c.text, "/p/book.qlb");
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_EQ(parsed.error().code, ErrorCode::Corrupt) << c.name;
    EXPECT_EQ(parsed.error().context, "/p/book.qlb") << c.name;
    EXPECT_THAT(parsed.error().message, HasSubstr("line " + std::to_string(c.line) + " holds a NUL byte")) << c.name;
  }
}

// Mixed line ends split alike, the last one adds no empty line, and a key with an empty value is
// kept.
TEST(ProjectFileTest, TextWithoutNulGivesEveryLine) {
  auto parsed = ParseProjectFile("A-x=1\r\nB-y=2\rC-z=3\nD-w=\r\n", "p.qlb");
  ASSERT_TRUE(parsed);
  EXPECT_THAT(parsed->lines(), ElementsAre("A-x=1", "B-y=2", "C-z=3", "D-w="));
}

// Ignores the page calls, because the test below looks only at errors and project state.
class NoPages : public ProjectHost {
 public:
  void CallPageScript(PagePane, std::string_view) override {}
  void NavigateBrowser(std::string_view) override {}
};

// Opening a damaged project, or making one from a damaged template, fails with that error and
// leaves the open project as it was.
TEST(ProjectFileTest, DamagedFileChangesNothing) {
  quillet::testing::TempDir dir;
  NoPages host;
  Project project(AppFolders::FromAppDir(dir.str("app")), host);
  const std::string sound = dir.write("sound.qlb", "Common-EbookName=Sound\r\n");
  const std::string damaged = dir.write("damaged.qlb", "Common-EbookName=Lost\r\n\0Compiler-x=1\r\n"s);
  ASSERT_TRUE(project.OpenProject(sound));

  auto opened = project.OpenProject(damaged);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().code, ErrorCode::Corrupt);
  EXPECT_EQ(opened.error().context, damaged);
  EXPECT_THAT(opened.error().message, HasSubstr("line 2"));
  auto made = project.CreateProjectFrom(damaged);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().code, ErrorCode::Corrupt);

  // Checked after both failures, so neither may have replaced the path or the parameters.
  EXPECT_EQ(project.ProjectFilePath(), sound);
  EXPECT_EQ(project.GetParam("Common", "EbookName"), "Sound");
}

}  // namespace
}  // namespace quillet::project
