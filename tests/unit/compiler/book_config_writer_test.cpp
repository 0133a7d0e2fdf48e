/*
 * Checks how a project's settings become the book's own settings, first as lines in memory and
 * then as a file. BookConfig filters the project's lines and adds those derived from the four
 * paths; each ConfigCase feeds it one project and compares the whole result. WriteBookConfig is
 * then tested for what only the file shows: line ends, a folder that has to be created, and
 * replacement of earlier content.
 */
#include "core/compiler/book_config_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quillet::compiler {
namespace {

using quillet::testing::read_file;
using quillet::testing::TempDir;
using ::testing::ElementsAreArray;

// The name becomes part of the generated test's name, so it must be unique and free of spaces and
// punctuation.
struct ConfigCase {
  const char* name;
  std::vector<std::string> project;
  BookPaths paths;
  std::vector<std::string> expected;
};

const BookPaths kTocPaths{"/b/Book", "/b/Book/index.html", "/b/Book/toc", "/b/Book/toc/list.html"};

class BookConfigTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(BookConfigTest, MakesTheBookLines) {
  const ConfigCase& c = GetParam();
  // The match includes the order: a replaced line keeps its place, a new one goes to the end.
  // Dropping lines by prefix respects case, so compiler-lowercase stays, but replacing a key does
  // not: common-startfile gives way to Common-StartFile.
  EXPECT_THAT(BookConfig(config::SettingsList(c.project), c.paths).lines(), ElementsAreArray(c.expected));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, BookConfigTest,
    ::testing::Values(
        ConfigCase{"LeftPanelInASubFolder",
                   {"Common-EbookName=Guide", "Compiler-EbookFilesDir=/b/Book", "ContentsBar-Enabled=1",
                    "CompilerPages-CollExpTMisc=Coll", "compiler-lowercase=kept", "Compilers-Other=kept",
                    "Window-Minimize=1"},
                   kTocPaths,
                   {"Common-EbookName=Guide", "ContentsBar-Enabled=1", "compiler-lowercase=kept",
                    "Compilers-Other=kept", "Window-Minimize=1", "Common-StartFile=quillet://eBook/index.html",
                    "Common-ContentsArea=quillet://eBook/toc/", "Common-ContentsFile=quillet://eBook/toc/list.html"}},
        ConfigCase{"LeftPanelIsTheBookFolder",
                   {"ContentsBar-Enabled=1", "ContentsBar-SearchBarOnly=0"},
                   {"/b/Book/", "/b/Book/sub/start.html", "/b/Book/", "/b/Book/toc.html"},
                   {"ContentsBar-Enabled=1", "ContentsBar-SearchBarOnly=0",
                    "Common-StartFile=quillet://eBook/sub/start.html", "Common-ContentsArea=quillet://eBook/",
                    "Common-ContentsFile=quillet://eBook/toc.html"}},
        ConfigCase{"SearchBarOnlyAddsNoContentsLines",
                   {"ContentsBar-Enabled=1", "ContentsBar-SearchBarOnly=1"},
                   kTocPaths,
                   {"ContentsBar-Enabled=1", "ContentsBar-SearchBarOnly=1",
                    "Common-StartFile=quillet://eBook/index.html"}},
        ConfigCase{"DisabledPanelKeepsTheProjectsOwnContentsLines",
                   {"ContentsBar-Enabled=0", "Common-ContentsArea=quillet://eBook/old/"},
                   kTocPaths,
                   {"ContentsBar-Enabled=0", "Common-ContentsArea=quillet://eBook/old/",
                    "Common-StartFile=quillet://eBook/index.html"}},
        ConfigCase{"ExistingLinesAreReplacedInPlace",
                   {"common-startfile=quillet://eBook/old.html", "Common-ContentsFile=x", "ContentsBar-Enabled=1",
                    "Common-EbookName=Guide"},
                   kTocPaths,
                   {"Common-StartFile=quillet://eBook/index.html", "Common-ContentsFile=quillet://eBook/toc/list.html",
                    "ContentsBar-Enabled=1", "Common-EbookName=Guide",
                    "Common-ContentsArea=quillet://eBook/toc/"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(WriteBookConfigTest, WritesCrLfLinesAndCreatesTheFolder) {
  TempDir dir;
  const std::string path = dir.str("staging/Data/ebook.cfg");
  const config::SettingsList project({"Common-EbookName=Guide", "Compiler-OutEXEFile=/o/g.exe"});
  ASSERT_TRUE(WriteBookConfig(project, kTocPaths, path));
  // The Compiler line is gone, and no contents lines appear although the paths name a contents
  // page, because the project does not set ContentsBar-Enabled.
  EXPECT_EQ(read_file(path), "Common-EbookName=Guide\r\nCommon-StartFile=quillet://eBook/index.html\r\n");

  // A second write replaces the file instead of leaving the first one's tail behind.
  ASSERT_TRUE(WriteBookConfig(config::SettingsList(), {"/b", "/b/a.html", "", ""}, path));
  // The second text is shorter than the first, so a file that was overwritten without being
  // truncated would show leftover bytes here.
  EXPECT_EQ(read_file(path), "Common-StartFile=quillet://eBook/a.html\r\n");
}

}  // namespace
}  // namespace quillet::compiler
