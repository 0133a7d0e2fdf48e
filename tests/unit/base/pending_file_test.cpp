// PendingFile: the partial file stays locked while it is written, and the next writer of the same
// output removes only what killed writers of that output left.
#include "core/base/pending_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quillet::base {
namespace {

namespace fs = std::filesystem;

// An open descriptor holding the flock a live writer holds on its partial file.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~HeldLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool held() const { return m_fd >= 0; }

 private:
  int m_fd;
};

bool is_locked(const std::string& path) { return !HeldLock(path).held(); }

TEST(PendingFileTest, SweepsOnlyUnlockedPartialsOfTheSameOutput) {
  quillet::testing::TempDir dir;
  const std::string out = dir.str("book");
  const std::string abandoned = dir.write(".book.partial-Ab12xZ", std::string(4096, 'k'));
  const std::string abandoned_too = dir.write(".book.partial-000000", "k");
  const std::string running = dir.write(".book.partial-RUNNIN", "r");
  HeldLock running_writer(running);
  ASSERT_TRUE(running_writer.held());
  const std::string kept[] = {
      running,
      dir.write(".other.partial-Ab12xZ", "another output's"),
      dir.write(".book.partial-Ab12x", "five letters"),
      dir.write(".book.partial-Ab12x!", "not a letter"),
      dir.write("book.partial-Ab12xZ", "no leading dot"),
      dir.write(".book.partial-Ab12xZ.txt", "longer"),
      dir.write("notes.txt", "the author's"),
  };
  fs::create_directory(dir.path() / ".book.partial-folder");
  fs::create_symlink(dir.str("notes.txt"), dir.path() / ".book.partial-linked");

  PendingFile pending;
  ASSERT_TRUE(pending.Create(out));
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_FALSE(fs::exists(abandoned_too));
  for (const std::string& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::is_directory(dir.path() / ".book.partial-folder"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / ".book.partial-linked"));
  EXPECT_TRUE(fs::exists(pending.path()));
  EXPECT_TRUE(is_locked(pending.path())) << "a live writer's file is locked";
}

// Any number of builds of one output may run at once: none removes the file another is writing.
TEST(PendingFileTest, WritersOfOneOutputLeaveEachOtherAlone) {
  quillet::testing::TempDir dir;
  const std::string out = dir.str("book");
  PendingFile first;
  ASSERT_TRUE(first.Create(out));
  PendingFile second;
  ASSERT_TRUE(second.Create(out));
  EXPECT_NE(first.path(), second.path());
  EXPECT_TRUE(fs::exists(first.path()));
  EXPECT_EQ(SweepAbandonedPartials(out), 0u);

  const std::string second_path = second.path();
  ASSERT_TRUE(second.Commit(out));
  EXPECT_TRUE(fs::exists(out));
  EXPECT_FALSE(fs::exists(second_path));
  EXPECT_FALSE(is_locked(out)) << "the committed book is no longer locked";
  EXPECT_TRUE(fs::exists(first.path()));
}

TEST(PendingFileTest, UncommittedFileIsRemoved) {
  quillet::testing::TempDir dir;
  std::string path;
  {
    PendingFile pending;
    ASSERT_TRUE(pending.Create(dir.str("book")));
    path = pending.path();
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace quillet::base
