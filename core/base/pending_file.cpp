// PendingFile and the sweep of partial files that killed writers left.
#include "core/base/pending_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/base/file.h"

namespace quillet::base {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartialMark = ".partial-";
constexpr size_t kUniqueLetters = 6;  // the XXXXXX mkstemp fills in

fs::path folder_of(const fs::path& target) {
  return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// True for ".<name>.partial-" followed by six letters or digits, as Create names them.
bool is_partial_name(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size() + kUniqueLetters || entry.substr(0, prefix.size()) != prefix) return false;
  for (char c : entry.substr(prefix.size())) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the file at `path` when it is a regular file no one holds locked. The lock is taken
// before the test that the name still leads to the locked file, and kept until it is removed.
bool remove_if_abandoned(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(path.c_str(), &named) == 0 && same_file(opened, named)) {
    removed = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);  // releases the lock
  return removed;
}

}  // namespace

size_t SweepAbandonedPartials(const std::string& final_path) {
  const fs::path target(final_path);
  const fs::path folder = folder_of(target);
  const std::string prefix = "." + target.filename().string() + std::string(kPartialMark);
  std::vector<std::string> candidates;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (is_partial_name(entry->d_name, prefix)) candidates.push_back((folder / entry->d_name).string());
    }
    ::closedir(dir);
  }
  size_t removed = 0;
  for (const std::string& path : candidates) removed += remove_if_abandoned(path) ? 1 : 0;
  return removed;
}

PendingFile::~PendingFile() {
  if (!m_path.empty()) ::unlink(m_path.c_str());
  if (m_lock_fd >= 0) ::close(m_lock_fd);
}

Status PendingFile::Create(const std::string& final_path) {
  const fs::path target(final_path);
  const fs::path folder = folder_of(target);
  SweepAbandonedPartials(final_path);
  // A sweep of another writer may take the new file between its creation and its lock; the name
  // then no longer leads to the locked file, and a fresh name is drawn.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string pattern = (folder / ("." + target.filename().string() + std::string(kPartialMark) + "XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return make_error(ErrorCode::Io, "cannot create a file: " + errno_text(errno), folder.string());
    struct stat locked {};
    struct stat named {};
    int rc;
    do rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      const int err = errno;
      ::unlink(pattern.c_str());
      ::close(fd);
      return make_error(ErrorCode::Io, "cannot lock a file: " + errno_text(err), pattern);
    }
    if (::fstat(fd, &locked) == 0 && ::lstat(pattern.c_str(), &named) == 0 && same_file(locked, named)) {
      m_path = std::move(pattern);
      m_lock_fd = fd;
      return {};
    }
    ::close(fd);
  }
  return make_error(ErrorCode::Io, "cannot create a file that stays in place", folder.string());
}

Status PendingFile::Commit(const std::string& final_path) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::chmod(m_path.c_str(), 0777 & ~mask) != 0)
    return make_error(ErrorCode::Io, "cannot make the file runnable: " + errno_text(errno), m_path);
  if (::rename(m_path.c_str(), final_path.c_str()) != 0)
    return make_error(ErrorCode::Io, "cannot move the finished file into place: " + errno_text(errno), final_path);
  m_path.clear();
  ::close(m_lock_fd);
  m_lock_fd = -1;
  return {};
}

}  // namespace quillet::base
