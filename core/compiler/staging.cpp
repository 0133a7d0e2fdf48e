// Per-compile staging folders inside a shared staging area, locked while in use.
#include "core/compiler/staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/base/file.h"
#include "core/compiler/file_dir_procs.h"

namespace quillet::compiler {
namespace {

bool starts_with(std::string_view name, std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; }

bool is_compile_folder_name(std::string_view name) {
  return starts_with(name, kStagingPrefix) || starts_with(name, kStagingNewPrefix);
}

// Names of the area's entries other than "." and ".."; false when it cannot be read.
bool list_area(const std::string& area, std::vector<std::string>& names) {
  DIR* dir = ::opendir(area.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return true;
}

// Removes compile folders whose lock nobody holds: their compile has ended without removing them.
void remove_stale_folders(const std::string& area) {
  std::vector<std::string> names;
  if (!list_area(area, names)) return;
  for (const std::string& name : names) {
    if (!starts_with(name, kStagingPrefix)) continue;
    const std::string folder = area + name;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) DeleteDirTree(folder);
    ::close(fd);
  }
}

}  // namespace

bool IsUsableStagingArea(const std::string& area) {
  if (!base::DirectoryExists(area)) {
    struct stat st {};
    return ::lstat(area.c_str(), &st) != 0 && errno == ENOENT;
  }
  std::vector<std::string> names;
  if (!list_area(area, names)) return false;
  for (const std::string& name : names) {
    if (!is_compile_folder_name(name) || !base::DirectoryExists(WithSlash(area) + name)) return false;
  }
  return true;
}

StagingFolder::~StagingFolder() { Release(); }

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_lock_fd(std::exchange(other.m_lock_fd, -1)) {}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept {
  if (this != &other) {
    Release();
    m_path = std::exchange(other.m_path, {});
    m_lock_fd = std::exchange(other.m_lock_fd, -1);
  }
  return *this;
}

void StagingFolder::Release() {
  if (!m_path.empty()) DeleteDirTree(m_path);
  if (m_lock_fd >= 0) ::close(m_lock_fd);
  m_path.clear();
  m_lock_fd = -1;
}

Result<StagingFolder> StagingFolder::Create(const std::string& area) {
  const std::string root = WithSlash(area);
  if (!ForceDirectories(root)) return make_error(ErrorCode::Io, "cannot create the staging folder", root);
  remove_stale_folders(root);

  // Made under a name the sweep above never touches, locked, and only then given its final name,
  // so that another compile's sweep cannot take it for stale in between.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string fresh = root + std::string(kStagingNewPrefix) + "XXXXXX";
    if (::mkdtemp(fresh.data()) == nullptr) {
      return make_error(ErrorCode::Io, "cannot create a folder in the staging folder: " + base::errno_text(errno),
                        root);
    }
    StagingFolder folder;
    folder.m_path = fresh + "/";
    folder.m_lock_fd = ::open(fresh.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.m_lock_fd < 0 || ::flock(folder.m_lock_fd, LOCK_EX) != 0) {
      return make_error(ErrorCode::Io, "cannot lock the compile's staging folder: " + base::errno_text(errno), fresh);
    }
    const std::string final_name = root + std::string(kStagingPrefix) + fresh.substr(fresh.size() - 6);
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, final_name.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) continue;  // the name is taken by a folder of another compile
      return make_error(ErrorCode::Io, "cannot name the compile's staging folder: " + base::errno_text(errno), fresh);
    }
    folder.m_path = final_name + "/";
    return folder;
  }
  return make_error(ErrorCode::Io, "cannot find a free name for the compile's staging folder", root);
}

}  // namespace quillet::compiler
