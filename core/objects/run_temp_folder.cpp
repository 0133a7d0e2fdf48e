// RunTempFolder: the folder that holds one run's extracted temporary files.
#include "core/objects/run_temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace quillet::objects {
namespace {

// Makes one run's private folder and deletes it again. Create collects the folders with the book's
// prefix, sweeps those whose lock is free, then makes and locks its own. The descriptor in
// m_lock_fd is both the lock and the mark of ownership: moves hand it on, and release, called by
// the destructor and by move assignment, deletes the folder only while it is held.
uint64_t fnv1a(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Removes an earlier run's folder when no run holds its lock any more. Only a real folder of this
// user is touched (never a link that merely carries the name), and the lock is held while it goes.
void sweep_if_abandoned(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  // LOCK_NB makes flock fail at once when another open descriptor holds the lock, so a live run's
  // folder is passed over without waiting.
  if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);  // links inside are removed, not followed
  }
  ::close(fd);
}

}  // namespace

std::string RunTempFolder::NamePrefix(std::string_view book_identity) {
  char hex[17];
  // Zero padding gives exactly 16 digits, which with the terminating NUL fill hex[17].
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(book_identity)));
  return std::string("quillet-") + hex + "-";
}

Result<RunTempFolder> RunTempFolder::Create(const std::string& temp_dir, std::string_view book_identity) {
  std::string dir = temp_dir.ends_with('/') ? temp_dir : temp_dir + "/";
  std::string prefix = NamePrefix(book_identity);

  // Names are collected first and swept after closedir, so the directory does not change while
  // readdir walks it.
  std::vector<std::string> earlier;
  if (DIR* listing = ::opendir(dir.c_str())) {
    while (dirent* entry = ::readdir(listing))
      if (std::string_view(entry->d_name).starts_with(prefix)) earlier.push_back(dir + entry->d_name);
    ::closedir(listing);
  }
  for (const std::string& path : earlier) sweep_if_abandoned(path);

  std::string pattern = dir + prefix + std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp replaces the X's in place, so from here on pattern holds the real path.
  if (!::mkdtemp(pattern.data()))
    return make_error(ErrorCode::Io, std::string("Cannot create a temporary folder. ") + std::strerror(errno), pattern);
  int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close and rmdir may overwrite errno, so it is saved for the message.
    int saved = errno;
    if (fd >= 0) ::close(fd);
    ::rmdir(pattern.c_str());
    return make_error(ErrorCode::Io, std::string("Cannot lock the temporary folder. ") + std::strerror(saved), pattern);
  }
  return RunTempFolder(pattern + "/", fd);
}

RunTempFolder::RunTempFolder(RunTempFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_lock_fd(std::exchange(other.m_lock_fd, -1)) {}

RunTempFolder& RunTempFolder::operator=(RunTempFolder&& other) noexcept {
  if (this != &other) {
    release();
    m_path = std::move(other.m_path);
    // The -1 left behind makes the source's release() return early, so one object deletes the
    // folder.
    m_lock_fd = std::exchange(other.m_lock_fd, -1);
  }
  return *this;
}

RunTempFolder::~RunTempFolder() { release(); }

void RunTempFolder::release() noexcept {
  if (m_lock_fd < 0) return;
  std::error_code ec;
  // Deleting comes before close, so another run's sweep cannot take the lock halfway through.
  std::filesystem::remove_all(m_path, ec);
  ::close(m_lock_fd);
  m_lock_fd = -1;
}

}  // namespace quillet::objects
