// The per-run temporary folder: held while the run lives, removed when it ends, and what a killed
// run of the same book left is swept at the next start, while other books and live runs are spared.
#include "core/objects/run_temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

using quillet::testing::TempDir;
namespace fs = std::filesystem;

namespace quillet::objects {
namespace {

const std::string kBook = "SOFTWARE\\eBook Quillet Books\\1-Garden";
const std::string kOtherBook = "SOFTWARE\\eBook Quillet Books\\2-Moths";

// A run of the book in a child process that is killed before it can clean up; its folder's path.
std::string folder_of_killed_run(const std::string& temp, const std::string& book) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    auto folder = RunTempFolder::Create(temp, book);
    std::string path = folder ? folder->path() : std::string();
    std::ofstream(path + "bktmp0.png") << "extracted";
    (void)!::write(pipe_fds[1], path.data(), path.size());
    ::close(pipe_fds[1]);
    ::pause();  // until killed
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  char buf[4096];
  ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
  ::close(pipe_fds[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

TEST(RunTempFolderTest, LivesWithTheRunAndIsPrivate) {
  TempDir temp;
  std::string path;
  {
    auto folder = RunTempFolder::Create(temp.str(), kBook);
    ASSERT_TRUE(folder) << folder.error().describe();
    path = folder->path();
    EXPECT_TRUE(path.starts_with(temp.slash() + RunTempFolder::NamePrefix(kBook) + std::to_string(getpid()) + "-"));
    EXPECT_TRUE(path.ends_with("/"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
    std::ofstream(path + "bktmp0.txt") << "x";
  }
  EXPECT_FALSE(fs::exists(path)) << "removed with its files when the run ends";
}

TEST(RunTempFolderTest, ANewStartSweepsOnlyWhatKilledRunsOfTheSameBookLeft) {
  TempDir temp;
  std::string killed = folder_of_killed_run(temp.str(), kBook);
  ASSERT_FALSE(killed.empty());
  ASSERT_TRUE(fs::exists(killed + "bktmp0.png")) << "a killed run leaves its files";
  std::string other_book_killed = folder_of_killed_run(temp.str(), kOtherBook);
  ASSERT_TRUE(fs::exists(other_book_killed));
  auto running = RunTempFolder::Create(temp.str(), kBook);  // a run of the same book still going
  ASSERT_TRUE(running);
  // A link that merely carries the book's name leads elsewhere: it is never followed.
  temp.write("precious/keep.txt", "mine");
  fs::create_symlink(temp.str("precious"), temp.str(RunTempFolder::NamePrefix(kBook) + "1-link"));
  temp.write("unrelated.txt", "left alone");

  auto next = RunTempFolder::Create(temp.str(), kBook);
  ASSERT_TRUE(next);
  EXPECT_FALSE(fs::exists(killed)) << "the killed run's folder is swept";
  EXPECT_TRUE(fs::exists(running->path())) << "a live run keeps its folder";
  EXPECT_TRUE(fs::exists(other_book_killed)) << "another book's leftovers are its own to sweep";
  EXPECT_TRUE(fs::exists(temp.str("precious/keep.txt")));
  EXPECT_TRUE(fs::exists(temp.str("unrelated.txt")));
  EXPECT_NE(next->path(), running->path());
}

}  // namespace
}  // namespace quillet::objects
