// The test browser's command line for a project's preview: what it carries of the project, and
// the start pages it refuses.
#include "core/compiler/preview_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/support/temp_dir.h"

namespace quillet::compiler {
namespace {

using quillet::testing::TempDir;
using ::testing::ElementsAreArray;

// Lets a Project exist without a window: what it sends to its pages is dropped.
struct NoPages : project::ProjectHost {
  void CallPageScript(project::PagePane, std::string_view) override {}
  void NavigateBrowser(std::string_view) override {}
};

class PreviewCommandTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so m_dir and m_host must stay above
  // m_project, which takes both here.
  PreviewCommandTest() : m_project(project::AppFolders::FromAppDir(m_dir.str("app")), m_host) {
    m_dir.write("book/index.html", "<html></html>");
    m_dir.write("book/sub dir/page one.html", "<html></html>");
    m_dir.write("elsewhere/start.html", "<html></html>");
  }

  // Each name is split at its first dash, so "Window-InitWdt" sets InitWdt in section Window. The
  // values stay in m_project for later calls within a test, so a case that left a parameter out
  // would inherit it from the case before.
  Result<std::vector<std::string>> command(const std::map<std::string, std::string>& params) {
    for (const auto& [name, value] : params) {
      const size_t dash = name.find('-');
      m_project.SetParam(name.substr(0, dash), name.substr(dash + 1), value);
    }
    return PreviewCommand(m_project.Snapshot(), "/app/browser");
  }

  TempDir m_dir;
  NoPages m_host;
  project::Project m_project;
};

TEST_F(PreviewCommandTest, CarriesTheNameTheSizeAndTheBookFolder) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> params;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"everything",
       {{"Common-EbookName", "Harbour Lights"},
        {"Window-InitWdt", "820"},
        {"Window-InitHgt", "600"},
        {"Compiler-EbookFilesDir", "{book}"},
        {"Compiler-EbookDefFile", "{book}/index.html"}},
       {"/app/browser", "--title", "Harbour Lights", "--size", "820x600", "--root", "{book}/",
        "quillet://eBook/index.html"}},
      {"a start page in a sub-folder, named as the book names it",
       {{"Common-EbookName", ""},
        {"Window-InitWdt", "-5"},
        {"Window-InitHgt", "600"},
        {"Compiler-EbookFilesDir", "{book}"},
        {"Compiler-EbookDefFile", "{book}/sub dir/page one.html"}},
       {"/app/browser", "--root", "{book}/", "quillet://eBook/sub dir/page one.html"}},
      {"sizes that are no whole numbers",
       {{"Common-EbookName", "Tide"},
        {"Window-InitWdt", "820px"},
        {"Window-InitHgt", "0"},
        {"Compiler-EbookFilesDir", "{book}"},
        {"Compiler-EbookDefFile", "{book}/index.html"}},
       {"/app/browser", "--title", "Tide", "--root", "{book}/", "quillet://eBook/index.html"}},
      {"a start page outside the book folder, by its path",
       {{"Common-EbookName", "Tide"},
        {"Window-InitWdt", "700"},
        {"Window-InitHgt", "500"},
        {"Compiler-EbookFilesDir", "{book}"},
        {"Compiler-EbookDefFile", "{elsewhere}/start.html"}},
       {"/app/browser", "--title", "Tide", "--size", "700x500", "{elsewhere}/start.html"}},
  };
  // "{book}" and "{elsewhere}" stand for the fixture's folders.
  auto fill = [this](std::string text) {
    for (auto [mark, folder] : {std::pair{std::string("{book}"), m_dir.str("book")},
                                std::pair{std::string("{elsewhere}"), m_dir.str("elsewhere")}})
      if (text.rfind(mark, 0) == 0) text = folder + text.substr(mark.size());
    return text;
  };
  for (const Case& c : cases) {
    // Both the parameters and the expected arguments are filled, so the two sides name the same
    // temporary folders.
    std::map<std::string, std::string> params;
    for (const auto& [k, v] : c.params) params[k] = fill(v);
    std::vector<std::string> expected;
    for (const auto& e : c.expected) expected.push_back(fill(e));
    auto made = command(params);
    ASSERT_TRUE(made) << c.what << ": " << made.error().describe();
    EXPECT_THAT(*made, ElementsAreArray(expected)) << c.what;
  }
}

TEST_F(PreviewCommandTest, RefusesAMissingStartPageOrBookFolderWithItsReason) {
  struct Case {
    const char* what;
    std::string folder, start;
    std::string reason;  // a part of the message
  };
  // In the last case the start page does exist, so the refusal can come only from the book folder,
  // whose path is reported with a closing slash. A folder given as the start page counts as a page
  // that does not exist.
  const Case cases[] = {
      {"no start page chosen", m_dir.str("book"), "", "choose one on the Files page"},
      {"a start page that is not there", m_dir.str("book"), m_dir.str("book/gone.html"),
       m_dir.str("book/gone.html") + " does not exist"},
      {"a folder as the start page", m_dir.str("book"), m_dir.str("book/sub dir"), "does not exist"},
      {"a book folder that is not there", m_dir.str("moved"), m_dir.str("book/index.html"),
       "The book folder " + m_dir.str("moved") + "/ does not exist"},
  };
  for (const Case& c : cases) {
    // Both parameters are set for every case, so nothing carries over from the one before.
    auto made = command({{"Compiler-EbookFilesDir", c.folder}, {"Compiler-EbookDefFile", c.start}});
    ASSERT_FALSE(made) << c.what;
    EXPECT_EQ(made.error().code, ErrorCode::NotFound) << c.what;
    EXPECT_THAT(made.error().message, ::testing::HasSubstr(c.reason)) << c.what;
  }
}

}  // namespace
}  // namespace quillet::compiler
