// FileDirProcs over POSIX directory descriptors: every step below the starting folder works
// relative to an open folder and never follows a link, so a link swapped in cannot redirect it.
#include "core/compiler/file_dir_procs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace quillet::compiler {
namespace {

constexpr mode_t kPermissionBits = 0777;

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }
  void reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  int release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

bool is_dot_entry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Calls `visit` with the name of every entry of the open folder except "." and "..". The
// descriptor stays open and owned by the caller. False when the folder cannot be read.
bool for_each_entry(int dir_fd, const std::function<void(const char*)>& visit) {
  const int copy = ::dup(dir_fd);
  if (copy < 0) return false;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return false;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_dot_entry(entry->d_name)) visit(entry->d_name);
  }
  ::closedir(dir);
  return true;
}

// Opens a sub-folder without following a link in its place.
int open_subdir(int parent_fd, const char* name) {
  return ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Gives the owner full access to an open folder so that its entries can be removed, the way a
// read-only attribute is reset before deleting.
void make_folder_writable(int dir_fd) {
  struct stat st {};
  if (::fstat(dir_fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU) {
    ::fchmod(dir_fd, (st.st_mode & 07777) | S_IRWXU);
  }
}

bool delete_tree_at(int parent_fd, const char* name);

bool clear_open_dir(int dir_fd) {
  make_folder_writable(dir_fd);
  bool ok = true;
  const bool listed = for_each_entry(dir_fd, [&](const char* name) {
    struct stat st {};
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) ok = false;
      return;
    }
    if (!ok) return;  // after the first failure the rest stays
    if (S_ISDIR(st.st_mode)) {
      ok = delete_tree_at(dir_fd, name);
    } else if (::unlinkat(dir_fd, name, 0) != 0 && errno != ENOENT) {
      ok = false;  // a link is removed like a file; what it points to is never touched
    }
  });
  return listed && ok;
}

bool delete_tree_at(int parent_fd, const char* name) {
  Fd dir(open_subdir(parent_fd, name));
  if (!dir.valid() && errno == EACCES) {
    struct stat st {};
    if (::fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      ::fchmodat(parent_fd, name, (st.st_mode & 07777) | S_IRWXU, 0);
      dir.reset(open_subdir(parent_fd, name));
    }
  }
  if (!dir.valid()) return false;
  clear_open_dir(dir.get());
  return ::unlinkat(parent_fd, name, AT_REMOVEDIR) == 0;
}

// Copies the content of one open file into another, in the kernel where it can.
bool copy_content(int in, int out, off_t size) {
  off_t done = 0;
  bool kernel_copy = true;
  while (kernel_copy && done < size) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(size - done), 0);
    if (n > 0) {
      done += n;
    } else if (n == 0) {
      return true;  // the file shrank while copying
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM) {
      kernel_copy = false;
    } else {
      return false;
    }
  }
  if (done >= size) return true;
  while (done < size) {
    const ssize_t n = ::sendfile(out, in, nullptr, static_cast<size_t>(size - done));
    if (n > 0) {
      done += n;
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      break;
    }
  }
  if (done >= size) return true;
  // Last resort: plain reads and writes from where the kernel copies stopped.
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = ::write(out, buffer + written, static_cast<size_t>(n - written));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      written += w;
    }
  }
}

// Copies one regular file; `follow` opens through a link (already known to end at a regular
// file). An existing target makes the copy fail and stays untouched.
bool copy_file_at(int src_dir, int dst_dir, const char* name, bool follow) {
  Fd in(::openat(src_dir, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
  if (!in.valid()) return false;
  struct stat st {};
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  Fd out(::openat(dst_dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out.valid()) return false;
  bool ok = copy_content(in.get(), out.get(), st.st_size);
  if (ok) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);
    ok = ::fchmod(out.get(), st.st_mode & kPermissionBits) == 0;
  }
  if (::close(out.release()) != 0) ok = false;
  if (!ok) ::unlinkat(dst_dir, name, 0);  // no half-written file stays behind
  return ok;
}

// The destination's root folder. A source tree that holds its own destination (a staging folder
// inside the book folder) skips that folder instead of copying its growing copy into itself.
struct CopyRoot {
  dev_t dev;
  ino_t ino;
};

bool copy_open_tree(int src_dir, int dst_dir, const CopyRoot& root);

bool copy_subdir_at(int src_dir, int dst_dir, const char* name, mode_t mode, const CopyRoot& root) {
  const bool created = ::mkdirat(dst_dir, name, 0700) == 0;
  if (!created && errno != EEXIST) return false;
  Fd src(open_subdir(src_dir, name));
  Fd dst(open_subdir(dst_dir, name));
  if (!src.valid() || !dst.valid()) return false;
  const bool ok = copy_open_tree(src.get(), dst.get(), root);
  // The folder's own mode comes last, so that a read-only folder could still be filled.
  if (created) ::fchmod(dst.get(), mode & kPermissionBits);
  return ok;
}

bool copy_open_tree(int src_dir, int dst_dir, const CopyRoot& root) {
  bool ok = true;
  const bool listed = for_each_entry(src_dir, [&](const char* name) {
    if (!ok) return;  // the first failure ends the copy
    struct stat st {};
    if (::fstatat(src_dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      return;
    }
    if (S_ISDIR(st.st_mode)) {
      if (st.st_dev == root.dev && st.st_ino == root.ino) return;
      ok = copy_subdir_at(src_dir, dst_dir, name, st.st_mode, root);
    } else if (S_ISREG(st.st_mode)) {
      ok = copy_file_at(src_dir, dst_dir, name, false);
    } else if (S_ISLNK(st.st_mode)) {
      struct stat target {};
      if (::fstatat(src_dir, name, &target, 0) == 0 && S_ISREG(target.st_mode)) {
        ok = copy_file_at(src_dir, dst_dir, name, true);
      }
    }
  });
  return listed && ok;
}

uint64_t measure_open_dir(int dir_fd, const std::string& folder, bool recurse, uint64_t cluster,
                          std::string& bad_name_path) {
  uint64_t total = 0;
  for_each_entry(dir_fd, [&](const char* name) {
    if (!IsPrintableName(name)) bad_name_path = folder + name;
    struct stat st {};
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISDIR(st.st_mode)) {
      if (!recurse || name[0] == '.') return;
      Fd sub(open_subdir(dir_fd, name));
      if (sub.valid()) total += measure_open_dir(sub.get(), folder + name + "/", true, cluster, bad_name_path);
      return;
    }
    // A link counts as the regular file it points to, as the copy takes it.
    if (S_ISLNK(st.st_mode) && ::fstatat(dir_fd, name, &st, 0) != 0) return;
    if (S_ISREG(st.st_mode)) total += RoundUpToCluster(static_cast<uint64_t>(st.st_size), cluster);
  });
  return total;
}

}  // namespace

std::string WithSlash(std::string_view folder) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

bool ClearDir(const std::string& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return false;
  return clear_open_dir(dir.get());
}

bool DeleteDirTree(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.valid()) return false;
  clear_open_dir(dir.get());
  return ::rmdir(path.c_str()) == 0;
}

bool ForceDirectories(const std::string& folder) {
  if (folder.empty()) return false;
  if (DirectoryExists(folder)) return true;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = folder.find('/', pos + 1);
    const std::string part = folder.substr(0, pos);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return DirectoryExists(folder);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CopyDirTree(const std::string& source, const std::string& destination) {
  if (!ForceDirectories(destination)) return false;
  Fd src(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!src.valid()) return errno == ENOENT || errno == ENOTDIR;  // nothing to copy
  Fd dst(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!dst.valid() || ::fstat(dst.get(), &st) != 0) return false;
  return copy_open_tree(src.get(), dst.get(), CopyRoot{st.st_dev, st.st_ino});
}

DirDiskSize GetDirDiskSize(const std::string& folder, bool recurse, uint64_t cluster_size) {
  DirDiskSize result;
  if (cluster_size == 0) cluster_size = 1;
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return result;
  result.bytes = measure_open_dir(dir.get(), WithSlash(folder), recurse, cluster_size, result.bad_name_path);
  return result;
}

uint64_t RoundUpToCluster(uint64_t n, uint64_t c) {
  if (c == 0 || n % c == 0) return n;
  return (n / c + 1) * c;
}

bool IsPrintableName(std::string_view name) {
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code > 126) return false;
  }
  return true;
}

std::string ReplaceChars(std::string_view text, std::string_view set, char replacement) {
  std::string out(text);
  for (char& c : out) {
    if (set.find(c) != std::string_view::npos) c = replacement;
  }
  return out;
}

}  // namespace quillet::compiler
