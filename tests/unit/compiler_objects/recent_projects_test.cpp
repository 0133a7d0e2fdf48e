// The recent projects: the stored list, its order and limit, what choosing one does, and the
// project reopened at start.
#include "core/objects/compiler/recent_projects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects/compiler/project_object.h"
#include "core/scripting/dispatcher.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/compiler_objects/fake_compiler_host.h"

namespace quillet::compiler_objects {
namespace {

using quillet::testing::TempDir;
using registry::SharedRegistry;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The list is checked at three levels: as stored text, as an object over a registry in a temporary
// folder, and through the script object that the page calls. Adding puts a path first, and
// choosing or reopening a project looks on disk and takes a missing one off the list. The steps
// within a test build on each other, since every change is written to the registry and read back
// from there.
constexpr const char* kKey = "SOFTWARE\\eBook Quillet";

TEST(RecentProjectsTextTest, KeepsAbsolutePathsOnceAndAtMostTen) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"lines in order", "/b/one.qlb\n/a/two.qlb\n", {"/b/one.qlb", "/a/two.qlb"}},
      {"CR LF ends, no last end", "/b/one.qlb\r\n/a/two.qlb", {"/b/one.qlb", "/a/two.qlb"}},
      {"relative paths and empty lines dropped", "\nbooks/one.qlb\n\n/a/two.qlb\n", {"/a/two.qlb"}},
      {"the first of a repeated path kept", "/a/two.qlb\n/b/one.qlb\n/a/two.qlb\n", {"/a/two.qlb", "/b/one.qlb"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRecentProjects(c.text), c.expected) << c.name;

  std::string many;
  // Fourteen lines, numbered 0 to 13, are cut after the tenth. The stored text has the newest
  // first, so the oldest ones fall away.
  for (int i = 0; i < 14; ++i) many += "/p/" + std::to_string(i) + ".qlb\n";
  const std::vector<std::string> cut = ParseRecentProjects(many);
  ASSERT_EQ(cut.size(), kMaxRecentProjects);
  EXPECT_EQ(cut.front(), "/p/0.qlb");
  EXPECT_EQ(cut.back(), "/p/9.qlb");
  // Writing a list and reading it again must give the same list, or it would change from one start
  // to the next.
  EXPECT_EQ(ParseRecentProjects(SerializeRecentProjects(cut)), cut);
}

class RecentProjectsTest : public ::testing::Test {
 protected:
  // Makes a real file, because choosing and reopening a project depend on whether it exists.
  std::string project(const std::string& name) { return m_dir.write(name, "[Common]\n"); }

  TempDir m_dir;
  // The order of these members matters: the registry lies inside the temporary folder, and the
  // recent list works on the registry.
  SharedRegistry m_reg{{m_dir.slash() + "user", m_dir.slash() + "system"}};
  RecentProjects m_recent{m_reg, kKey};
};

TEST_F(RecentProjectsTest, TheLastOpenedComesFirstAndOnlyTheTenLastStay) {
  // Adding 0 to 11 leaves 11 down to 2, with the newest in front.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(m_recent.Add("/p/" + std::to_string(i) + ".qlb"));
  std::vector<std::string> list = m_recent.List();
  ASSERT_EQ(list.size(), kMaxRecentProjects);
  EXPECT_EQ(list.front(), "/p/11.qlb");
  EXPECT_EQ(list.back(), "/p/2.qlb");

  // Opened again, an older one moves up and is not listed twice.
  ASSERT_TRUE(m_recent.Add("/p/5.qlb"));
  list = m_recent.List();
  EXPECT_EQ(list.size(), kMaxRecentProjects);
  EXPECT_EQ(list[0], "/p/5.qlb");
  EXPECT_EQ(list[1], "/p/11.qlb");
  EXPECT_EQ(std::count(list.begin(), list.end(), "/p/5.qlb"), 1);

  // Paths a line cannot carry are never kept; removing takes exactly one out.
  ASSERT_TRUE(m_recent.Add("relative.qlb"));
  // A path that is not kept still counts as success, and so does removing one that was not listed;
  // the results say nothing about whether the list changed.
  ASSERT_TRUE(m_recent.Add("/p/line\nbreak.qlb"));
  ASSERT_TRUE(m_recent.Remove("/p/11.qlb"));
  ASSERT_TRUE(m_recent.Remove("/p/never-listed.qlb"));
  list = m_recent.List();
  // The list ran 5, 11, 10, 9 and so on. Taking out 11 leaves nine paths and moves 10 to the
  // second place.
  EXPECT_EQ(list.size(), kMaxRecentProjects - 1);
  EXPECT_EQ(list[0], "/p/5.qlb");
  EXPECT_EQ(list[1], "/p/10.qlb");

  // What the next start of the program reads.
  EXPECT_EQ(RecentProjects(m_reg, kKey).List(), list);
}

TEST_F(RecentProjectsTest, AChosenProjectOpensOrLeavesTheListWithANote) {
  const std::string here = project("here.qlb");
  // Only the path is made here, not the file, so this project is missing from the start.
  const std::string gone = m_dir.str("gone.qlb");
  ASSERT_TRUE(m_recent.Add(gone));
  ASSERT_TRUE(m_recent.Add(here));

  const RecentChoice opened = ChooseRecent(m_recent, here);
  EXPECT_EQ(opened.open, here);
  EXPECT_EQ(opened.note, "");
  // The missing project is still listed: choosing one path does not check the others.
  EXPECT_THAT(m_recent.List(), ElementsAre(here, gone)) << "opening it is what moves it up";

  const RecentChoice refused = ChooseRecent(m_recent, gone);
  EXPECT_EQ(refused.open, "");
  EXPECT_EQ(refused.note, gone + " is no longer there; it was taken off the recent projects.");
  EXPECT_THAT(m_recent.List(), ElementsAre(here));
}

TEST_F(RecentProjectsTest, AtStartTheLastProjectReopensUnlessItIsGone) {
  std::string note;
  EXPECT_EQ(ReopenAtStart(m_recent, note), "");
  // The note is filled only when a project was lost, so a first start shows no message.
  EXPECT_EQ(note, "") << "an empty list says nothing";

  const std::string older = project("older.qlb");
  const std::string last = project("last.qlb");
  ASSERT_TRUE(m_recent.Add(older));
  ASSERT_TRUE(m_recent.Add(last));
  EXPECT_EQ(ReopenAtStart(m_recent, note), last);
  EXPECT_EQ(note, "");

  std::filesystem::remove(last);
  // The older project still exists but is not opened in its place. The missing one is only taken
  // off, which makes the older one the first for the next start.
  EXPECT_EQ(ReopenAtStart(m_recent, note), "");
  EXPECT_EQ(note, "The last project, " + last + ", is no longer there.");
  EXPECT_THAT(m_recent.List(), ElementsAre(older)) << "the next start opens the one before";
}

// Open and Save As through the page's Project object keep the list.
TEST(RecentProjectsObjectTest, OpenAndSaveKeepTheListThatThePageReads) {
  TempDir dir;
  FakeCompilerHost host{project::AppFolders::FromAppDir(dir.str("app"))};
  CompileRunner runner{host};
  ProjectObject object(host, runner);
  // Finds the member by name and kind and calls it, as a script would. The result of the search is
  // used unchecked, so the name must be one the object has for that kind.
  auto call = [&](std::string_view name, scripting::MemberKind kind, std::vector<scripting::ScriptValue> args = {}) {
    return scripting::CallMember(object, *scripting::FindMember(object, name, kind), args);
  };
  using K = scripting::MemberKind;
  ASSERT_TRUE(call("CreateProject", K::Method));
  const std::string first = dir.str("first.qlb"), second = dir.str("second.qlb");
  // Both saves add to the list, which leaves the second in front; opening the first again moves it
  // back up.
  ASSERT_TRUE(call("SaveProject", K::Method, {first}));
  ASSERT_TRUE(call("SaveProject", K::Method, {second}));
  ASSERT_TRUE(call("OpenProject", K::Method, {first}));
  // A file that is not there opens nothing and is never listed.
  ASSERT_TRUE(call("OpenProject", K::Method, {dir.str("missing.qlb")}));
  // The page gets the list as one text in array form, newest first, and not as separate values.
  EXPECT_EQ(call("RecentProjects", K::Get)->as_text(), "[\"" + first + "\",\"" + second + "\"]");

  // Drops what the earlier calls recorded, so that the next check sees the menu request alone.
  host.take();
  ASSERT_TRUE(call("ShowRecentMenu", K::Method, {10, 2, 34, 34}));
  EXPECT_THAT(host.take(), ElementsAre("recent-menu:10,2,34,34"));
}

}  // namespace
}  // namespace quillet::compiler_objects
