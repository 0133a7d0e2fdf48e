// The compiler's root, Common, ControlBar and Project objects as pages call them.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/archive/book.h"
#include "core/archive/reader.h"
#include "core/base/file.h"
#include "core/objects/compiler/common_object.h"
#include "core/objects/compiler/compiler_external.h"
#include "core/objects/compiler/control_bar_object.h"
#include "core/objects/compiler/project_object.h"
#include "core/scripting/dispatcher.h"
#include "core/text/utf8.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/compiler_objects/fake_compiler_host.h"

namespace quillet::compiler_objects {
namespace {

using scripting::CallMember;
using scripting::FindMember;
using scripting::MemberKind;
using scripting::ObjectRef;
using scripting::ScriptObject;
using scripting::ScriptValue;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Looks the member up by name and kind together, then calls it. A failed lookup becomes an error
// result, so tests handle it like a call that fails.
Result<ScriptValue> call(ScriptObject& object, std::string_view name, MemberKind kind,
                         std::vector<ScriptValue> args = {}) {
  const scripting::MemberInfo* member = FindMember(object, name, kind);
  if (!member) return make_error(ErrorCode::NotFound, "no member " + std::string(name));
  return CallMember(object, *member, args);
}

// A failed read is recorded and gives a null reference, and the test goes on. ASSERT macros cannot
// be used here, as they return without a value.
ObjectRef get(ScriptObject& object, std::string_view name) {
  auto value = call(object, name, MemberKind::Get);
  EXPECT_TRUE(value) << name;
  return value ? value->as_object() : nullptr;
}

class CompilerObjectsTest : public ::testing::Test {
 protected:
  quillet::testing::TempDir dir;
  // The host is built from dir and the runner from the host, so the order of these members
  // matters. They are destroyed in reverse, which ends the runner while the host still exists.
  FakeCompilerHost host{project::AppFolders::FromAppDir(dir.str("app"))};
  CompileRunner runner{host};
};

TEST_F(CompilerObjectsTest, RootKeepsItsSubObjectsAndNeverSharesThem) {
  // Both roots get the same host and runner, so sub-objects that differ can only come from the
  // roots themselves.
  CompilerExternal one(host, runner), two(host, runner);
  for (const char* name : {"Registry", "Common", "ControlBar", "Project"}) {
    ObjectRef first = get(one, name);
    ASSERT_TRUE(first) << name;
    EXPECT_EQ(first, get(one, name)) << name << " is made once per root";
    EXPECT_NE(first, get(two, name)) << name << " is not shared between roots";
  }
  // The exact text shows that the member is known and its read fails; a name the lookup does not
  // find would give "no member Dialogs".
  auto dialogs = call(one, "Dialogs", MemberKind::Get);
  ASSERT_FALSE(dialogs);
  EXPECT_EQ(dialogs.error().message, "Dialogs object is not available");

  ASSERT_TRUE(call(one, "QuitApp", MemberKind::Method));
  ASSERT_TRUE(call(one, "LaunchGuide", MemberKind::Method));
  ASSERT_TRUE(call(one, "FocusPage", MemberKind::Method));
  // ElementsAre checks count and order, so one more call to the host, or a quit ahead of the pump,
  // would fail here.
  EXPECT_THAT(host.take(), ElementsAre("pump", "quit", "run:" + dir.str("app") + "/guide", "focus"));
}

// A template's preview gets the project's button flags, under the old names and the book's, and
// members that change nothing.
TEST_F(CompilerObjectsTest, ControlBarAnswersWithTheProjectsSettings) {
  ASSERT_TRUE(host.OpenProject().CreateProject());
  // Drops what creating the project logged, so that the check at the end of the test sees only
  // what the bar does.
  host.take();
  ControlBarObject bar(host);
  // Where a key lists two members, both must follow it: LeftPanelVisible and ContentsVisible read
  // the same setting.
  const struct {
    const char* key;
    std::vector<const char*> members;
  } flags[] = {{"Back", {"BackVisible"}},
               {"Contents", {"LeftPanelVisible", "ContentsVisible"}},
               {"Print", {"PrintVisible"}},
               {"TextToSpeech", {"TextToSpeechVisible", "SAPIAvailable"}},
               {"Quillet", {"QuilletVisible"}}};
  for (const auto& f : flags) {
    // Only the exact text "1" turns a flag on; "yes" must read as false, just like "0".
    for (const char* value : {"1", "0", "yes"}) {
      // The setting is changed without a notice, since any call logged here would break the final
      // check that the host was left alone.
      host.OpenProject().SetParamNoModify("ControlBar", f.key, value);
      for (const char* member : f.members) {
        const auto* m = FindMember(bar, member, MemberKind::Get);
        ASSERT_NE(m, nullptr) << member;
        auto answer = CallMember(bar, *m, {});
        ASSERT_TRUE(answer) << member;
        EXPECT_EQ(answer->as_bool(), std::string(value) == "1") << member << " with " << f.key << "=" << value;
      }
    }
  }
  for (const char* member : {"LeftPanelIsOpen", "ContentsIsOpen", "SearchIsOpen"})
    EXPECT_FALSE(CallMember(bar, *FindMember(bar, member, MemberKind::Get), {})->as_bool()) << member;
  EXPECT_EQ(CallMember(bar, *FindMember(bar, "BookmarkCount", MemberKind::Get), {})->as_int(), 0);
  // These calls succeed and do nothing, so a template's script that uses them carries on in the
  // preview. A missing member or an error would stop it.
  for (const char* member : {"PrintExec", "BackExec", "LeftPanelOpen", "ContentsOpen", "SearchOpen", "SearchFocus",
                             "TextToSpeechPlay", "HomepageExec"})
    EXPECT_TRUE(CallMember(bar, *FindMember(bar, member, MemberKind::Method), {})) << member;
  EXPECT_FALSE(CallMember(bar, *FindMember(bar, "BookmarkAdd", MemberKind::Method), {})) << "no page to bookmark";
  EXPECT_TRUE(host.take().empty()) << "the preview's bar reaches nothing of the window";
}

TEST_F(CompilerObjectsTest, CommonKeepsItsSubFolderListAndReachesTheWindow) {
  // The folders are made out of order and one name starts with a dot. The list must come back
  // sorted and without ".c", hence a count of 2 with A before b.
  for (const char* sub : {"b", "A", ".c"}) std::filesystem::create_directories(dir.path() / "t" / sub);
  CommonObject common(host);
  // GetSubDirList returns only the count and keeps the list in the object, where GetSubDir reads
  // it by index. The two calls must therefore go to the same object, in this order.
  ASSERT_EQ(call(common, "GetSubDirList", MemberKind::Method, {dir.str("t")})->as_int(), 2);
  // The indexes 2 and -1 lie just outside the list on either side and give empty text, not an
  // error. The valid entries are full paths that end in a slash.
  const std::pair<int32_t, std::string> entries[] = {
      {0, dir.str("t") + "/A/"}, {1, dir.str("t") + "/b/"}, {2, ""}, {-1, ""}};
  for (const auto& [idx, expected] : entries)
    EXPECT_EQ(call(common, "GetSubDir", MemberKind::Method, {idx})->as_text(), expected) << idx;
  // A folder that does not exist counts as empty and also replaces the list kept before, so index
  // 0 no longer gives A.
  ASSERT_EQ(call(common, "GetSubDirList", MemberKind::Method, {dir.str("missing")})->as_int(), 0);
  EXPECT_EQ(call(common, "GetSubDir", MemberKind::Method, {0})->as_text(), "");

  EXPECT_EQ(call(common, "BuildVersion", MemberKind::Get)->as_text(), QUILLET_VERSION) << "the package's version";
  EXPECT_EQ(call(common, "AppWidth", MemberKind::Get)->as_int(), 700);
  EXPECT_EQ(call(common, "AppTop", MemberKind::Get)->as_int(), 20);
  // The fake host gives this answer to both questions. Only its log, with "ask" and "ask-save",
  // tells which of the two was asked.
  host.answer = "n";
  EXPECT_EQ(call(common, "AppQuestionBox", MemberKind::Method, {"Confirm", "Save?"})->as_text(), "n");
  EXPECT_EQ(call(common, "AppSaveQuestion", MemberKind::Method, {"Confirm", "Save?"})->as_text(), "n");
  ASSERT_TRUE(call(common, "ShowPopup", MemberKind::Method, {"quillet://quillet/pages/help/a.html", 1, 2, 3, 4}));
  EXPECT_THAT(host.take(), ElementsAre("ask:Confirm:Save?", "ask-save:Confirm:Save?",
                                       "popup:quillet://quillet/pages/help/a.html:1,2,3,4"));

  const std::string file = dir.write("f.txt", "x");
  EXPECT_TRUE(call(common, "FileInDirExists", MemberKind::Method, {file})->as_bool());
  EXPECT_FALSE(call(common, "FileInDirExists", MemberKind::Method, {dir.str()})->as_bool()) << "a folder is no file";
  EXPECT_TRUE(call(common, "DirExists", MemberKind::Method, {dir.str()})->as_bool());
  EXPECT_FALSE(call(common, "DirExists", MemberKind::Method, {file})->as_bool());
  // A range of 5 allows 0 to 4 and a range of 1 only 0. For 0 and -3 the upper bound becomes
  // max(range, 1) = 1, so 0 is again the only answer allowed.
  for (int32_t range : {1, 5, 0, -3}) {
    int32_t n = call(common, "RandomInt", MemberKind::Method, {range})->as_int();
    EXPECT_GE(n, 0);
    EXPECT_LT(n, std::max(range, 1));
  }
}

// The Files page asks why a chosen file cannot be the icon, before it takes it.
TEST_F(CompilerObjectsTest, IconProblemSaysWhyAFileIsNoIcon) {
  CompilerExternal root(host, runner);
  ObjectRef project = get(root, "Project");
  ASSERT_TRUE(call(*project, "CreateProject", MemberKind::Method));
  // Both files are named .png and neither is a real picture. The check accepts the first text and
  // refuses the second, so it goes by the content and not by the name.
  dir.write("pictures/icon.png", "picture 64x64");
  dir.write("pictures/notes.png", "some notes");
  // A folder is reported as a file that does not exist, and an empty path, which names no icon at
  // all, is no problem.
  const struct {
    std::string path;
    std::string problem;
  } cases[] = {
      {dir.str("pictures/icon.png"), ""},
      {dir.str("pictures/notes.png"), "Its content is not a PNG, SVG or ICO picture."},
      {dir.str("pictures/none.png"), "The file does not exist."},
      {dir.str("pictures"), "The file does not exist."},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The reason comes back as the text of a successful call, and empty text means that the file
    // can be used. A script error would be a failure of the call itself.
    auto problem = call(*project, "IconProblem", MemberKind::Method, {c.path});
    ASSERT_TRUE(problem) << c.path;
    EXPECT_EQ(problem->as_text(), c.problem) << c.path;
  }
  // Saving gives the project a folder of its own. From then on "pictures/notes.png" means the file
  // beside p.qlb, and the same answer as for the full path shows that it was found.
  ASSERT_TRUE(call(*project, "SaveProject", MemberKind::Method, {dir.str("p.qlb")}));
  EXPECT_EQ(call(*project, "IconProblem", MemberKind::Method, {"pictures/notes.png"})->as_text(),
            "Its content is not a PNG, SVG or ICO picture.")
      << "a relative path is taken from the project file's folder";
  EXPECT_EQ(call(*project, "GetParam", MemberKind::Method, {"Compiler", "IconFile"})->as_text(), "")
      << "asking changes nothing";
}

TEST_F(CompilerObjectsTest, ProjectChecksWithSharedTextsAndOneProjectForAllObjects) {
  CompilerExternal one(host, runner), two(host, runner);
  ObjectRef p1 = get(one, "Project"), p2 = get(two, "Project");
  ASSERT_TRUE(call(*p1, "CreateProject", MemberKind::Method));
  ASSERT_TRUE(call(*p1, "SetParam", MemberKind::Method, {"Common", "EbookName", "Shared"}));
  // The value was set through the first root and is read through the second, so both work on the
  // host's one open project. The lower-case names also show that section and key are matched
  // without regard to case.
  EXPECT_EQ(call(*p2, "GetParam", MemberKind::Method, {"common", "ebookname"})->as_text(), "Shared");

  auto code = call(*p1, "CheckErrors", MemberKind::Method);
  ASSERT_TRUE(code);
  // The new project has no book folder yet. The check reports this as a number in a successful
  // result, and ErrorText turns the number into words for the page.
  EXPECT_EQ(code->as_int(), 1);
  EXPECT_EQ(call(*p1, "ErrorText", MemberKind::Method, {1})->as_text(),
            "Invalid eBook Directory. (Files->eBook Files->EBook Directory)");
  // A number with no text of its own gets a general sentence, not an error or empty text.
  EXPECT_EQ(call(*p1, "ErrorText", MemberKind::Method, {12345})->as_text(), "An unexpected error occurred.");

  const std::string saved = dir.str("p.qlb");
  ASSERT_TRUE(call(*p1, "SaveProject", MemberKind::Method, {saved}));
  EXPECT_EQ(call(*p2, "ProjectFileName", MemberKind::Get)->as_text(), "p.qlb");
  // Saving does not make missing folders, so this write fails. The project may take over a new
  // path only after the write has worked; otherwise it would point at a file that was never made.
  auto refused = call(*p1, "SaveProject", MemberKind::Method, {dir.str("no/such/folder/p.qlb")});
  ASSERT_FALSE(refused) << "a write failure is a script error";
  EXPECT_EQ(call(*p2, "ProjectFilePath", MemberKind::Get)->as_text(), saved) << "the path stays";
  // The suggested path lies in the app folder's Output, and the space in the name becomes an
  // underscore: "My Book" gives My_Book.
  EXPECT_EQ(call(*p1, "GenOutFilePath", MemberKind::Method, {"My Book"})->as_text(),
            dir.str("app") + "/Output/My_Book");
}

// Preview starts the test browser beside the program with the project's settings, and refuses a
// project without a start page before anything is started.
TEST_F(CompilerObjectsTest, PreviewStartsTheBrowserBesideTheProgramOrSaysWhyNot) {
  // The fixture's host is made without a program path, so this test makes its own. The browser is
  // expected in the same folder as that program.
  FakeCompilerHost beside(project::AppFolders::FromAppDir(dir.str("app")), dir.str("app") + "/Quillet");
  ProjectObject object(beside, runner);
  project::Project& open = beside.OpenProject();
  ASSERT_TRUE(open.CreateProject());
  open.SetParam("Common", "EbookName", "Tide");
  open.SetParam("Compiler", "EbookFilesDir", dir.str("book"));

  // The start page is set but not yet written to disk, so the refusal is about the missing file
  // and not about an empty setting.
  open.SetParam("Compiler", "EbookDefFile", dir.str("book/index.html"));
  beside.take();
  auto refused = call(object, "Preview", MemberKind::Method);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().message, HasSubstr("There is no start page to preview"));
  EXPECT_TRUE(beside.take().empty()) << "nothing is started";

  // Writing the file is the only change, and the same call on the same project now succeeds.
  dir.write("book/index.html", "<html></html>");
  ASSERT_TRUE(call(object, "Preview", MemberKind::Method));
  const std::vector<std::string> calls = beside.take();
  ASSERT_EQ(calls.size(), 1u);
  // The log joins the program and its arguments with "|". Only the two ends of the command are
  // compared, which leaves the options between them open.
  EXPECT_THAT(calls[0], ::testing::StartsWith("start:" + dir.str("app") + "/browser|--title|Tide|"));
  EXPECT_THAT(calls[0], ::testing::EndsWith("|--root|" + dir.str("book") + "/|quillet://eBook/index.html"));

  // The project is still complete, so the error can only come from the failed start, which must
  // reach the script and not pass as a success.
  beside.start_succeeds = false;
  auto unstarted = call(object, "Preview", MemberKind::Method);
  ASSERT_FALSE(unstarted);
  EXPECT_THAT(unstarted.error().message, HasSubstr("could not be started"));
}

// The check panel's list is JSON the page can read whatever a name holds: control characters as
// \u escapes, bytes that are not UTF-8 shown as \xNN, letters of any language as written.
TEST_F(CompilerObjectsTest, CheckListIsValidTextForEveryName) {
  ProjectObject object(host, runner);
  project::Project& open = host.OpenProject();
  ASSERT_TRUE(open.CreateProject());
  open.SetParam("Compiler", "EbookFilesDir", dir.str("book"));
  // The byte E9 on its own is not valid UTF-8. The bytes C2 85 further down are valid, but encode
  // the control character U+0085, so the two names need different treatment.
  dir.write("book/caf\xE9.html", "x");
  dir.write("book/bell\x07.html", "x");
  dir.write("book/c1\xC2\x85.html", "x");
  dir.write("book/na\xC3\xAFve.html", "<a href='\xE6\x97\xA5.html'>gone</a>");
  auto list = call(object, "CheckList", MemberKind::Method);
  ASSERT_TRUE(list);
  const std::string json = list->as_text();
  // Decodes the whole list one character at a time. An invalid byte ends the test before its step
  // length is used to move on.
  for (size_t at = 0; at < json.size();) {
    const text::Utf8Step step = text::decode_utf8(json, at);
    ASSERT_NE(step.code_point, text::kInvalidUtf8) << "byte " << at << " of " << json;
    // No raw control character may appear anywhere, neither 00 to 1F nor 7F to 9F. This rules out
    // line breaks between the entries too.
    ASSERT_FALSE(step.code_point < 0x20 || (step.code_point >= 0x7F && step.code_point <= 0x9F)) << json;
    at += step.length;
  }
  EXPECT_THAT(json, HasSubstr("book/caf\\\\xe9.html\""));
  EXPECT_THAT(json, HasSubstr("book/bell\\u0007.html\""));
  EXPECT_THAT(json, HasSubstr("book/c1\\u0085.html\""));
  EXPECT_THAT(json, HasSubstr("The link \xE6\x97\xA5.html leads to no file of the book."));
}

// MakeContentsPage writes the page, points the left panel at it (the page learns of the change
// through onModify) and refuses, as a script error with its reason, to replace an author's page.
TEST_F(CompilerObjectsTest, MakeContentsPageSetsTheLeftPanelOrSaysWhyNot) {
  ProjectObject object(host, runner);
  project::Project& open = host.OpenProject();
  ASSERT_TRUE(open.CreateProject());
  open.SetParam("Compiler", "EbookFilesDir", dir.str("book"));
  // The heading has an id, which gives the contents page something to link to. The page is written
  // one folder further down, in contents/, so its link must be ../index.html#a.
  dir.write("book/index.html", "<title>Start</title><h2 id=a>First part</h2>");
  // Clears the notices of the setup, so that the onModify found later comes from making the page.
  host.take();

  auto made = call(object, "MakeContentsPage", MemberKind::Method, {true});
  ASSERT_TRUE(made) << made.error().describe();
  EXPECT_EQ(made->as_text(), dir.str("book/contents/index.html"));
  EXPECT_EQ(open.GetParam("ContentsBar", "Enabled"), "1");
  EXPECT_EQ(open.GetPathParam("Compiler", "EbookContentsDefFile"), dir.str("book/contents/index.html"));
  EXPECT_THAT(host.take(), Contains(HasSubstr("onModify")));
  auto page = base::ReadWholeFile(dir.str("book/contents/index.html"));
  ASSERT_TRUE(page);
  EXPECT_THAT(std::string(as_text(*page)), HasSubstr("href=\"../index.html#a\">First part</a>"));

  // The file keeps its path and only its content changes to something the program did not write.
  // The refusal therefore rests on the content, not on the file being there: the first call's own
  // page stood at the same place.
  dir.write("book/contents/index.html", "mine");
  auto refused = call(object, "MakeContentsPage", MemberKind::Method, {false});
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().describe(), HasSubstr("a page of yours has this name"));
}

// A project over a tiny book, compiled with the real sealed quilletc's archive.
class CompileRunnerTest : public ::testing::Test {
 protected:
  // EXPECT is used because ASSERT macros cannot stand in a constructor. The settings name a book
  // folder, start page, staging folder and output file, and the last take() leaves each test with
  // an empty log.
  CompileRunnerTest() {
    dir.write("book/index.html", "<html><body>start page</body></html>");
    EXPECT_TRUE(project().CreateProject());
    project().SetParam("Compiler", "EbookFilesDir", dir.str("book"));
    project().SetParam("Compiler", "EbookDefFile", dir.str("book/index.html"));
    project().SetParam("Compiler", "TempDir", dir.str("staging"));
    project().SetParam("Compiler", "OutEXEFile", dir.str("out/book"));
    host.take();
  }
  project::Project& project() { return host.OpenProject(); }
  // Lets the worker end and runs what it posted.
  void finish() {
    // The order matters: after Join the worker can post nothing more, so RunPosted sees every
    // notice. The other way round, notices posted late would stay in the queue.
    runner.Join();
    host.RunPosted();
  }

  quillet::testing::TempDir dir;
  // The app folder and quilletc come from the build and not from the temporary folder, since a
  // compile needs a program that carries an archive.
  FakeCompilerHost host{project::AppFolders::FromAppDir(QUILLET_APP_DIR), QUILLET_APP_DIR "/quilletc"};
  CompileRunner runner{host};
};

TEST_F(CompileRunnerTest, CompilesASnapshotAndReportsProgressThenTheEnd) {
  ProjectObject object(host, runner);
  // With the fixture's settings the check finds nothing wrong and answers 0. It has to run before
  // Compile, as it is refused while a compile is running.
  ASSERT_EQ(call(object, "CheckErrors", MemberKind::Method)->as_int(), 0);
  ASSERT_TRUE(call(object, "Compile", MemberKind::Method));
  EXPECT_TRUE(call(object, "CompileRunning", MemberKind::Get)->as_bool());
  auto again = call(object, "Compile", MemberKind::Method);
  ASSERT_FALSE(again);
  EXPECT_THAT(again.error().message, HasSubstr("already running"));
  EXPECT_FALSE(call(object, "CheckErrors", MemberKind::Method)) << "checks would empty the staging folder";
  auto contents = call(object, "MakeContentsPage", MemberKind::Method, {false});
  ASSERT_FALSE(contents) << "a page written meanwhile could reach the copy half made";
  EXPECT_THAT(contents.error().message, HasSubstr("A compile is running"));
  EXPECT_FALSE(base::FileExists(dir.str("book/contents/index.html")));
  // Edits made while the compile runs do not reach the book.
  project().SetParamNoModify("Compiler", "OutEXEFile", dir.str("out/elsewhere"));
  // The output path is put back, so whatever reads it from the project afterwards finds out/book
  // again. The changed name stays, and the compiled book is searched for it at the end.
  project().SetParamNoModify("Compiler", "OutEXEFile", dir.str("out/book"));
  project().SetParamNoModify("Common", "EbookName", "Changed meanwhile");
  host.take();

  finish();
  EXPECT_FALSE(runner.Running());
  std::vector<std::string> calls = host.take();
  // Guards the index below: with fewer than two entries, calls.size() - 2 would wrap around to a
  // huge number.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "cb:OnCompileProgress(0);");
  EXPECT_THAT(calls, Contains("cb:OnCompileProgress(100);"));
  // The end says what was made: the book's size, the time taken and the book's path.
  EXPECT_THAT(calls[calls.size() - 2],
              ::testing::MatchesRegex(R"(cb:onCompileEnd\("", "Made: [0-9.]+ MB, [0-9.]+ s", ".*/out/book"\);)"));
  EXPECT_EQ(calls.back(), "cb:onOutFileChange(true);");
  // And the book's folder can be opened from there.
  ASSERT_TRUE(call(object, "ShowOutputFolder", MemberKind::Method));
  // The book's folder is opened and not the book: out/book gives out.
  EXPECT_EQ(host.take(), std::vector<std::string>{"run:" + dir.str("out")});
  auto book = archive::OpenBook(dir.str("out/book"));
  ASSERT_TRUE(book);
  ASSERT_EQ(book->state, archive::BookState::Opened);
  ASSERT_GT(book->trailer_offset, 0u);
  // The archive names its entries with backslashes, whatever the platform uses for its own paths.
  auto cfg = book->archive->Extract("Data\\ebook.cfg");
  ASSERT_TRUE(cfg);
  const std::string text(reinterpret_cast<const char*>(cfg->data()), cfg->size());
  // The settings are stored as section, dash, key and value. The fixture sets no name, so a new
  // project's default must appear here, which proves that the settings were taken when the compile
  // started.
  EXPECT_THAT(text, HasSubstr("Common-EbookName=Untitled eBook"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("Changed meanwhile")));
}

TEST_F(CompileRunnerTest, AFailedCompileEndsWithItsMessage) {
  // The output folder cannot be made, as a file stands in its place.
  dir.write("blocked", "x");
  project().SetParamNoModify("Compiler", "OutEXEFile", dir.str("blocked/book"));
  // Start succeeds although the compile is bound to fail: the output folder is made later, by the
  // worker, so the failure arrives with the end notice.
  ASSERT_TRUE(runner.Start());
  finish();
  std::vector<std::string> calls = host.take();
  ASSERT_GE(calls.size(), 2u);
  // The first argument of onCompileEnd holds the error text, which is empty after a good compile.
  // Quotes inside it must be escaped, as the notice is itself a line of script.
  EXPECT_THAT(calls[calls.size() - 2], HasSubstr("cb:onCompileEnd(\"compile step \\\"create the output folder"));
  EXPECT_EQ(calls.back(), "cb:onOutFileChange(false);");
  ProjectObject object(host, runner);
  auto shown = call(object, "ShowOutputFolder", MemberKind::Method);
  EXPECT_FALSE(shown) << "a folder that is not there is not handed to the desktop";
  EXPECT_TRUE(host.take().empty());
}

TEST_F(CompileRunnerTest, ARunnerThatGoesDropsTheNoticesStillPosted) {
  {
    // The inner scope destroys this runner while its notices may still wait in the host's queue.
    // The host lives on and runs them afterwards, so they must neither touch the destroyed runner
    // nor reach the page.
    CompileRunner short_lived(host);
    ASSERT_TRUE(short_lived.Start());
  }
  host.RunPosted();
  EXPECT_TRUE(host.take().empty());
}

TEST_F(CompileRunnerTest, AProgramWithoutArchiveIsAScriptError) {
  // The program is 5000 letters with no archive in it. Unlike the blocked output folder, this is
  // refused by Start itself, and the runner must not be left marked as running.
  FakeCompilerHost bare(project::AppFolders::FromAppDir(dir.str("app")), dir.write("plain", std::string(5000, 'x')));
  CompileRunner bare_runner(bare);
  EXPECT_FALSE(bare_runner.Start());
  EXPECT_FALSE(bare_runner.Running());
}

}  // namespace
}  // namespace quillet::compiler_objects
