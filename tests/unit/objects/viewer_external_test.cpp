/*
 * Checks the object that pages in the viewer script against, with a fake host taking the place of
 * the program around it. A test fills the fake's entries, calls the root object and then reads
 * back what the fake recorded, what lies in a temporary folder, or the error returned. The
 * temporary folder has to outlive the root, because the root deletes its extracted files when it
 * is destroyed. Several roots may share one host, which is how the tests tell per-root state from
 * host state.
 */
#include "core/objects/viewer_external.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "core/scripting/dispatcher.h"
#include "tests/support/temp_dir.h"

using quillet::testing::TempDir;

namespace quillet::objects {

using scripting::CallMember;
using scripting::FindMember;
namespace {

// Has no members, since the tests compare only which object came back and call nothing on it.
class Stub : public ScriptObject {
 public:
  std::string_view ClassName() const override { return "Stub"; }
  std::span<const MemberInfo> Members() const override { return {}; }
};

// Counts or lists the calls that reach it, so a test can prove both that a call arrived and that
// it did not.
class FakeHost : public ViewerHost {
 public:
  explicit FakeHost(std::string temp) : m_temp(std::move(temp)) {}
  void ProcessMessages() override { ++pumped; }
  void OpenStartPages() override { ++started; }
  void RunFile(const std::string& path) override { runs.push_back(path); }
  // The path is recorded as received, before folding, so tests can check its exact spelling. Keys
  // in entries must be lower case or the lookup misses them. An unknown path is no error: it
  // yields the text "not found page", which then lands in the extracted file.
  Result<Bytes> ExtractEntry(std::string_view archive_path) override {
    requested.emplace_back(archive_path);
    std::string folded(archive_path);  // archive paths ignore case, as the book archive does
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = entries.find(folded);
    std::string text = it != entries.end() ? it->second : "not found page";
    return Bytes(as_bytes(text).begin(), as_bytes(text).end());
  }
  std::string SystemTempDir() const override { return m_temp; }
  std::string AppDir() const override { return "/opt/book/"; }
  std::string EBookKey() const override { return "SOFTWARE\\eBook Quillet Books\\1-Test"; }
  bool HasBook() const override { return has_book; }
  // Null for every kind but Common lets one host serve both the caching test and the test of a
  // missing sub-object.
  ObjectRef CreateSubObject(SubObject which) override {
    if (which != SubObject::Common) return nullptr;
    ++made;
    return std::make_shared<Stub>();
  }

  bool has_book = true;
  int pumped = 0, started = 0, made = 0;
  std::vector<std::string> runs, requested;
  std::map<std::string, std::string> entries;

 private:
  std::string m_temp;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(QuilletExternalTest, TempExtensionTakesTheLastDotUnlessASeparatorFollows) {
  // A slash, backslash or colon after the last dot means that the dot belongs to a folder, so
  // "a.b\c" and "c:.x:y" have no extension. In "x:y.z" the colon comes first and ".z" counts. A
  // final dot is kept as ".", and letters are lowered.
  const std::pair<const char*, const char*> cases[] = {
      {"media/clip.SWF", ".swf"},
      {"readme", ""},
      {"pics.old/cover", ""},
      {"a.b\\c", ""},
      {"x:y.z", ".z"},
      {"c:.x:y", ""},
      {"file.tar.GZ", ".gz"},
      {"trailing.", "."},
  };
  for (auto [in, want] : cases) EXPECT_EQ(TempExtension(in), want) << in;
}

TEST(QuilletExternalTest, TempExtractNamesFilesAndDeletesThemWithTheRoot) {
  TempDir dir;
  FakeHost host(dir.slash());
  // The key is the folded form of the request "eBook\media\clip.SWF": the prefix is added and
  // slashes become backslashes before the host is asked.
  host.entries["ebook\\media\\clip.swf"] = "SWFDATA";
  std::vector<std::string> made;
  {
    ViewerExternal root(host);
    auto first = root.TempExtract("media/clip.SWF");
    auto second = root.TempExtract("media/clip.SWF");
    auto plain = root.TempExtract("readme");
    auto dotted = root.TempExtract("pics.old/cover");
    ASSERT_TRUE(first && second && plain && dotted);
    // The number is the first one free for that extension. The second .swf finds bktmp0.swf taken
    // and gets 1, while "readme" has no extension and starts again at bktmp0.
    EXPECT_EQ(*first, dir.slash() + "bktmp0.swf");
    EXPECT_EQ(*second, dir.slash() + "bktmp1.swf");
    EXPECT_EQ(*plain, dir.slash() + "bktmp0");
    EXPECT_EQ(*dotted, dir.slash() + "bktmp1") << "the file stays in the temporary folder";
    EXPECT_EQ(read_file(*first), "SWFDATA");
    EXPECT_EQ(read_file(*plain), "not found page");
    EXPECT_EQ(host.requested[3], "eBook\\pics.old\\cover");
    // Copied out of the root because the list is needed after the closing brace destroys it.
    made = root.TempFiles();
    ASSERT_EQ(made.size(), 4u);
    for (const auto& p : made) EXPECT_TRUE(std::filesystem::exists(p)) << p;
  }
  for (const auto& p : made) EXPECT_FALSE(std::filesystem::exists(p)) << p;
}

TEST(QuilletExternalTest, TempExtractSkipsNamesTakenByOthersAndReportsFailures) {
  TempDir dir;
  FakeHost host(dir.slash());
  // The unnamed stream closes at the end of this statement, so the file is complete on disk before
  // the extraction looks for a free name.
  std::ofstream(dir.slash() + "bktmp0.txt") << "someone else's";
  ViewerExternal root(host);
  auto r = root.TempExtract("a.txt");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, dir.slash() + "bktmp1.txt");
  EXPECT_EQ(read_file(dir.slash() + "bktmp0.txt"), "someone else's");

  // The folder was never created, so no file can be made in it, and the error has to name the file
  // that was tried.
  FakeHost nowhere(dir.slash() + "missing/");
  ViewerExternal lost(nowhere);
  auto failed = lost.TempExtract("a.txt");
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().message.find("bktmp0.txt"), std::string::npos) << failed.error().message;
}

TEST(QuilletExternalTest, SubObjectsAreCachedPerRootAndMissingOnesAreScriptErrors) {
  TempDir dir;
  FakeHost host(dir.slash());
  // Both roots use one host, so a total of 2 objects made means one per root and none for the
  // repeated read.
  ViewerExternal one(host), two(host);
  auto a = one.Common();
  auto b = one.Common();
  auto c = two.Common();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*a, *c) << "each root has its own sub-objects";
  EXPECT_EQ(host.made, 2);

  // Goes through the member table as a script would, so the null from the host is seen as the
  // error a script gets.
  const MemberInfo* dialogs = FindMember(one, "dialogs", MemberKind::Get);
  ASSERT_NE(dialogs, nullptr);
  auto missing = CallMember(one, *dialogs, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Dialogs object is not available");

  // Both references are held at once. If the first were released, the second object could reuse
  // its address and the comparison would prove nothing.
  auto r1 = one.Registry();
  auto r2 = one.Registry();
  ASSERT_TRUE(r1 && r2);
  EXPECT_NE(*r1, *r2) << "Registry is new on every read";
}

TEST(QuilletExternalTest, HostMembersReachTheHost) {
  TempDir dir;
  FakeHost host(dir.slash());
  ViewerExternal root(host);
  // The name is taken relative to AppDir, and its backslash becomes a slash before the host sees
  // the path.
  ASSERT_TRUE(root.ExecuteFile("Additional\\setup.exe"));
  ASSERT_TRUE(root.ProcessMessages());
  ASSERT_TRUE(root.Initialize());
  EXPECT_EQ(host.runs, std::vector<std::string>{"/opt/book/Additional/setup.exe"});
  EXPECT_EQ(host.pumped, 1);
  EXPECT_EQ(host.started, 1);
}

// A program without a book (the test browser): what needs the archive or the book window fails
// as a script error and leaves no file behind; the other members still work.
TEST(QuilletExternalTest, WithoutABookTempExtractAndInitializeFail) {
  TempDir dir;
  FakeHost host(dir.slash());
  host.has_book = false;
  ViewerExternal root(host);
  auto extracted = root.TempExtract("a.txt");
  ASSERT_FALSE(extracted);
  // The refusal comes before the host is called, which the zero count and the empty request list
  // below confirm.
  EXPECT_FALSE(root.Initialize());
  EXPECT_EQ(host.started, 0);
  EXPECT_TRUE(host.requested.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no temporary file is made";
  EXPECT_TRUE(root.ExecuteFile("notes.txt"));
  EXPECT_TRUE(root.Registry());
}

}  // namespace
}  // namespace quillet::objects
