// FileDirProcs: clearing, deleting, copying and measuring trees, with links and modes.
#include "core/compiler/file_dir_procs.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quillet::compiler {
namespace {

namespace fs = std::filesystem;
using quillet::testing::read_file;
using quillet::testing::TempDir;

// Directory order is left to the file system, so the names are sorted to make whole lists
// comparable. The iterator visits hidden entries and does not enter linked folders. fs::relative
// resolves links first, so a link left in a tree would be listed by its target's path, not by its
// own name. A root that does not exist throws.
std::vector<std::string> tree_of(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root)) names.push_back(fs::relative(e.path(), root).string());
  std::sort(names.begin(), names.end());
  return names;
}

// lstat reports on a link itself, not on what it leads to. The mask keeps the permission, setuid,
// setgid and sticky bits and drops the file type. If the call fails, the expectation is recorded
// and the zeroed struct gives 0.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(FileDirProcsTest, ClearDirRemovesEverythingButTheFolder) {
  TempDir t;
  t.write("stage/a.html", "a");
  t.write("stage/.hidden", "h");
  t.write("stage/sub/deep/b.txt", "b");
  fs::create_directories(t.path() / "stage/empty");
  // Two different obstacles: removing a file takes write permission on its folder, so the 0444
  // file is no hindrance by itself, but for an ordinary user b.txt cannot be removed from the 0555
  // folder until that folder is made writable.
  const std::string ro = t.write("stage/sub/ro.txt", "r");
  ::chmod(ro.c_str(), 0444);
  ::chmod(t.str("stage/sub/deep").c_str(), 0555);  // a read-only folder copied from a book

  EXPECT_TRUE(ClearDir(t.str("stage")));
  EXPECT_TRUE(fs::is_directory(t.path() / "stage"));
  EXPECT_THAT(tree_of(t.path() / "stage"), ::testing::IsEmpty());
  // A folder that is not there is a failure, not an already empty folder.
  EXPECT_FALSE(ClearDir(t.str("missing")));
}

// Marks a file undeletable (immutable) for the life of the object; needs a file system and
// privileges that allow it.
class Immutable {
 public:
  explicit Immutable(const std::string& path) : m_path(path) { m_ok = set(true); }
  // Locals are destroyed in reverse order, so a guard declared after the TempDir lifts the flag
  // while the file is still in place. If the flag was never set, there is nothing to lift.
  ~Immutable() {
    if (m_ok) set(false);
  }
  bool ok() const { return m_ok; }

 private:
  bool set(bool on) {
    // A read-only descriptor is enough for both ioctls, and it is the only kind that works when
    // the flag is lifted: an immutable file cannot be opened for writing.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // The current flags are read first so that the file's other attributes survive. If reading
    // fails, done is false and the second ioctl is not reached, so flags built from the initial 0
    // are never written.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }
  std::string m_path;
  bool m_ok = false;
};

TEST(FileDirProcsTest, ClearDirStopsDeletingAfterTheFirstFailure) {
  TempDir t;
  for (const char* name : {"a", "b", "c", "d", "e"}) t.write(std::string("stage/") + name, name);
  std::vector<std::string> order;
  // The test relies on ClearDir meeting the entries in the order this iterator gives, so the order
  // is recorded before anything is removed. Locking the third of five leaves entries on both sides
  // of the failure.
  for (const auto& e : fs::directory_iterator(t.path() / "stage")) order.push_back(e.path().filename().string());
  const std::string locked = order[2];
  Immutable guard(t.str("stage/" + locked));
  if (!guard.ok()) GTEST_SKIP() << "cannot make a file undeletable here";

  EXPECT_FALSE(ClearDir(t.str("stage")));
  for (size_t i = 0; i < order.size(); ++i) {
    // Positions 0 and 1 were removed before the failure, 2 is the locked file, and 3 and 4 must
    // not have been tried. A ClearDir that carried on after an error would fail here at position
    // 3.
    EXPECT_EQ(fs::exists(t.path() / "stage" / order[i]), i >= 2) << order[i] << " at position " << i;
  }
  // The locked file is still there, so deleting the whole tree must fail too and leave it in
  // place.
  EXPECT_FALSE(DeleteDirTree(t.str("stage")));
  EXPECT_TRUE(fs::exists(t.path() / "stage" / locked));
}

TEST(FileDirProcsTest, ClearAndDeleteNeverReachThroughLinks) {
  TempDir t;
  const std::string keep = t.write("outside/keep.txt", "precious");
  t.write("outside/sub/keep2.txt", "precious");
  t.write("stage/x.txt", "x");
  // Three kinds of link need the same treatment, removal of the link itself: one to a folder,
  // which a careless recursion would enter, one to a file, and one whose target does not exist,
  // which a test that follows links would report as absent and leave behind.
  fs::create_directory_symlink(t.path() / "outside", t.path() / "stage/dirlink");
  fs::create_symlink(keep, t.path() / "stage/filelink");
  fs::create_symlink(t.path() / "nowhere", t.path() / "stage/dangling");

  EXPECT_TRUE(ClearDir(t.str("stage")));
  EXPECT_THAT(tree_of(t.path() / "stage"), ::testing::IsEmpty());
  EXPECT_THAT(tree_of(t.path() / "outside"), ::testing::ElementsAre("keep.txt", "sub", "sub/keep2.txt"));
  EXPECT_EQ(read_file(keep), "precious");

  // A link in place of the folder to delete is refused, and its target stays whole.
  fs::create_directory_symlink(t.path() / "outside", t.path() / "link");
  EXPECT_FALSE(DeleteDirTree(t.str("link")));
  EXPECT_THAT(tree_of(t.path() / "outside"), ::testing::ElementsAre("keep.txt", "sub", "sub/keep2.txt"));
}

TEST(FileDirProcsTest, DeleteDirTreeRemovesTheFolder) {
  TempDir t;
  t.write("gone/a/b/c.txt", "c");
  // A trailing slash is accepted. The second call below finds no folder and reports failure, as
  // ClearDir does.
  EXPECT_TRUE(DeleteDirTree(t.str("gone") + "/"));
  EXPECT_FALSE(fs::exists(t.path() / "gone"));
  EXPECT_FALSE(DeleteDirTree(t.str("gone")));
}

TEST(FileDirProcsTest, CopyDirTreeCopiesContentModesAndEmptyFolders) {
  TempDir t;
  t.write("src/index.html", "<p>hi</p>");
  t.write("src/.hidden/x.css", "x");
  const std::string script = t.write("src/tools/run.sh", "#!/bin/sh\n");
  ::chmod(script.c_str(), 0750);
  const std::string ro = t.write("src/ro.txt", "r");
  ::chmod(ro.c_str(), 0444);
  // The tools folder becomes 0555 only after run.sh is in it. The copy faces the same order: for
  // an ordinary user, a destination folder given its final mode before its files would refuse
  // them.
  fs::create_directories(t.path() / "src/empty");
  ::chmod(t.str("src/tools").c_str(), 0555);
  // 3 << 20 is 3145728 bytes, so a copy that moves less than that at a time has to loop, and a
  // lost or repeated block shows up in the comparison below.
  const std::string big(3 << 20, 'z');
  t.write("src/big.bin", big);

  // Neither dst nor dst/nested exists yet, so the copy has to create both levels.
  ASSERT_TRUE(CopyDirTree(t.str("src"), t.str("dst/nested")));
  EXPECT_EQ(tree_of(t.path() / "src"), tree_of(t.path() / "dst/nested"));
  EXPECT_EQ(read_file(t.path() / "dst/nested/index.html"), "<p>hi</p>");
  EXPECT_EQ(read_file(t.path() / "dst/nested/big.bin"), big);
  EXPECT_EQ(mode_of(t.str("dst/nested/tools/run.sh")), 0750u);
  EXPECT_EQ(mode_of(t.str("dst/nested/ro.txt")), 0444u);
  EXPECT_EQ(mode_of(t.str("dst/nested/tools")), 0555u);
  // The copy can be cleared again although it holds a read-only folder.
  EXPECT_TRUE(ClearDir(t.str("dst")));
}

TEST(FileDirProcsTest, CopyDirTreeNeverOverwrites) {
  TempDir t;
  t.write("src/a.txt", "new");
  t.write("dst/a.txt", "old");
  // One name present on both sides is enough to make the copy fail, and the old content must stay.
  EXPECT_FALSE(CopyDirTree(t.str("src"), t.str("dst")));
  EXPECT_EQ(read_file(t.path() / "dst/a.txt"), "old");

  // A link planted in the destination is not written through.
  TempDir u;
  u.write("src/a.txt", "new");
  const std::string victim = u.write("victim.txt", "old");
  fs::create_directories(u.path() / "dst");
  // The link's target exists and is writable, so opening dst/a.txt in the ordinary way would
  // follow the link and replace victim.txt.
  fs::create_symlink(victim, u.path() / "dst/a.txt");
  EXPECT_FALSE(CopyDirTree(u.str("src"), u.str("dst")));
  EXPECT_EQ(read_file(victim), "old");
}

TEST(FileDirProcsTest, CopyDirTreeStopsAtTheFirstFailure) {
  TempDir t;
  t.write("src/sub/a.txt", "a");
  t.write("src/sub/b.txt", "b");
  t.write("dst/sub/a.txt", "old");
  EXPECT_FALSE(CopyDirTree(t.str("src/sub"), t.str("dst/sub")));
  // Whatever the enumeration order, b.txt is copied only when it came before a.txt.
  const bool b_copied = fs::exists(t.path() / "dst/sub/b.txt");
  std::vector<std::string> order;
  for (const auto& e : fs::directory_iterator(t.path() / "src/sub")) order.push_back(e.path().filename().string());
  // With two names, the first one decides. If b.txt comes first, it is copied before a.txt fails
  // on the existing file; if a.txt comes first, the copy stops and b.txt never appears.
  EXPECT_EQ(b_copied, order.front() == "b.txt");
}

TEST(FileDirProcsTest, CopyDirTreeTakesLinksAsWhatTheyLeadTo) {
  TempDir t;
  const std::string target = t.write("outside/page.html", "page");
  // This file is reached through two links, so it is copied twice and its 3 bytes are counted
  // twice in the measure at the end.
  t.write("outside/chapter/one.html", "one");
  t.write("src/a.txt", "a");
  fs::create_symlink(target, t.path() / "src/linked.html");
  fs::create_directory_symlink(t.path() / "outside/chapter", t.path() / "src/chapter");
  fs::create_directory_symlink(t.path() / "outside/chapter", t.path() / "src/again");  // twice is no loop
  // Opening a pipe for reading waits for a writer, so the copy must pass it over. It does so
  // without failing, and the list below has no entry for it.
  ASSERT_EQ(::mkfifo(t.str("src/pipe").c_str(), 0644), 0);

  ASSERT_TRUE(CopyTree(t.str("src"), t.str("dst")));
  EXPECT_THAT(tree_of(t.path() / "dst"),
              ::testing::ElementsAre("a.txt", "again", "again/one.html", "chapter", "chapter/one.html", "linked.html"));
  EXPECT_FALSE(fs::is_symlink(t.path() / "dst/linked.html"));
  EXPECT_FALSE(fs::is_symlink(t.path() / "dst/chapter"));
  EXPECT_EQ(read_file(t.path() / "dst/linked.html"), "page");
  // Measuring counts what the copy takes.
  EXPECT_EQ(GetDirDiskSize(t.str("src"), true, 1).bytes, 1u + 4u + 3u + 3u);
}

TEST(FileDirProcsTest, CopyTreeNamesTheLinkItCannotFollow) {
  // A relative target is resolved from the folder that holds the link: "." in sub/self is src/sub,
  // and "../.." in sub/deeper/up is src.
  const struct {
    const char* name;
    const char* link;    // below src
    const char* target;  // as written into the link
    const char* reason;
  } cases[] = {
      {"Dangling", "dangling", "nowhere", "the link leads nowhere"},
      {"LoopToItsOwnFolder", "sub/self", ".", "leads back into a folder that holds it"},
      {"LoopToTheRoot", "sub/deeper/up", "../..", "leads back into a folder that holds it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    t.write("src/sub/deeper/page.html", "p");
    fs::create_symlink(c.target, t.path() / "src" / c.link);
    const Status copied = CopyTree(t.str("src"), t.str("dst"));
    ASSERT_FALSE(copied);
    // The error names the link as it is reached below the source, not the target it points to.
    EXPECT_EQ(copied.error().context, t.str("src/") + c.link);
    EXPECT_THAT(copied.error().message, ::testing::HasSubstr(c.reason));
    // A fresh destination is used because the failed CopyTree may have left files in dst, and
    // those alone would make this copy fail.
    EXPECT_FALSE(CopyDirTree(t.str("src"), t.str("dst2")));
    // The measure of the same tree ends: a loop is not entered twice.
    EXPECT_GE(GetDirDiskSize(t.str("src"), true, 1).bytes, 1u);
  }
}

TEST(FileDirProcsTest, CopyDirTreeSkipsItsOwnDestinationInsideTheSource) {
  TempDir t;
  t.write("book/index.html", "i");
  t.write("book/pics/a.png", "p");
  // The destination lies inside the source, so entering it would copy the copy. Temp itself is
  // still made, but eBook below it is skipped, which is why Temp is listed with nothing in it.
  ASSERT_TRUE(CopyDirTree(t.str("book"), t.str("book/Temp/eBook")));
  EXPECT_THAT(tree_of(t.path() / "book/Temp/eBook"),
              ::testing::ElementsAre("Temp", "index.html", "pics", "pics/a.png"));
}

TEST(FileDirProcsTest, CopyDirTreeFromMissingSourceMakesEmptyDestination) {
  TempDir t;
  // Unlike clearing or deleting, copying from a source that is not there succeeds, and the
  // destination is still created with its parents.
  EXPECT_TRUE(CopyDirTree(t.str("missing"), t.str("a/b")));
  EXPECT_TRUE(fs::is_directory(t.path() / "a/b"));
  EXPECT_THAT(tree_of(t.path() / "a/b"), ::testing::IsEmpty());
}

TEST(FileDirProcsTest, RoundUpToCluster) {
  const struct {
    uint64_t n, c, expected;
  } cases[] = {{0, 4096, 0}, {1, 4096, 4096}, {4096, 4096, 4096}, {4097, 4096, 8192}, {5, 1, 5}};
  // An exact multiple stays as it is, one byte more takes a whole further cluster (4097 gives
  // 8192), and a cluster of 1 leaves the number alone.
  for (const auto& c : cases) EXPECT_EQ(RoundUpToCluster(c.n, c.c), c.expected) << c.n << " " << c.c;
}

TEST(FileDirProcsTest, GetDirDiskSizeRoundsSkipsDotFoldersAndListsEveryBadName) {
  TempDir t;
  t.write("book/empty.txt", "");
  t.write("book/one.txt", "1");
  t.write("book/sub/full.bin", std::string(4096, 'x'));
  t.write("book/sub/over.bin", std::string(4097, 'x'));
  t.write("book/.git/huge.bin", std::string(100000, 'x'));
  t.write("book/.git/tab\thidden.txt", "hidden bad name");
  fs::create_symlink(t.path() / "book/one.txt", t.path() / "book/link.txt");

  // The empty file takes no cluster, 4097 bytes take two, and the link counts as the one-byte file
  // it leads to. Nothing below .git adds to the sum or to the bad names.
  DirDiskSize size = GetDirDiskSize(t.str("book"), true, 4096);
  EXPECT_EQ(size.bytes, 4096u + 4096u + 8192u + 4096u);  // one, full, over, link
  EXPECT_EQ(size.bad_name_path, "");
  // Without recursion only the files directly in book count: one.txt and link.txt, at 4096 each.
  EXPECT_EQ(GetDirDiskSize(t.str("book"), false, 4096).bytes, 8192u);

  // Letters beyond ASCII are names a book carries.
  t.write("book/caf\xC3\xA9/na\xC3\xAFve.html", "x");
  t.write("book/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.html", "x");
  size = GetDirDiskSize(t.str("book"), true, 4096);
  EXPECT_EQ(size.bad_name_path, "");
  EXPECT_TRUE(size.bad_name_paths.empty());

  const std::string tab = t.write("book/sub/tab\tname", "x");
  const std::string latin1 = t.write("book/sub/caf\xE9.html", "x");
  t.write("book/bell\x07/page.html", "x");  // the folder's name is the bad one
  size = GetDirDiskSize(t.str("book"), true, 4096);
  EXPECT_THAT(size.bad_name_paths, ::testing::UnorderedElementsAre(tab, latin1, t.str("book/bell\x07")));
  EXPECT_EQ(size.bad_name_path, size.bad_name_paths.back()) << "the last one met is kept as well";
}

TEST(FileDirProcsTest, NameTests) {
  // A name has to be well-formed UTF-8 without control characters, and an empty one has nothing to
  // refuse. The malformed rows need a strict decoder: a lax one would read C0 AF as 2F, the slash,
  // and F4 90 80 80 as 110000 hex, one past the last code point.
  const struct {
    const char* name;
    bool carried;
  } cases[] = {
      {"", true},
      {" ~index.html", true},
      {"caf\xC3\xA9", true},                                // é
      {"na\xC3\xAFve.html", true},                          // ï
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.html", true},  // 日本語
      {"\xF0\x9F\x90\x9F.png", true},                       // a four-byte letter
      {"\xC2\xA0nbsp", true},                               // no-break space is printable
      {"a\x7F", false},                                     // DEL
      {"\x1F", false},
      {"tab\tname", false},
      {"line\nbreak", false},
      {"c1\xC2\x85", false},        // U+0085, a control character beyond ASCII
      {"caf\xE9", false},           // Latin-1, not UTF-8
      {"\xC0\xAFslash", false},     // overlong "/"
      {"\xED\xA0\x80", false},      // a surrogate
      {"cut\xE6\x97", false},       // a sequence cut short
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(IsPrintableName(c.name), c.carried) << ::testing::PrintToString(c.name);
}

}  // namespace
}  // namespace quillet::compiler
