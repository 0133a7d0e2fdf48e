// FileDirProcs over POSIX directory descriptors: every step below the starting folder works
// relative to an open folder. Deleting never follows a link, so a link swapped in cannot redirect
// it; copying and measuring follow links, as an author's book folder may be built of them.
#include "core/compiler/file_dir_procs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/text/utf8.h"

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
      if (::fchmodat(parent_fd, name, (st.st_mode & 07777) | S_IRWXU, 0) == 0) dir.reset(open_subdir(parent_fd, name));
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

// What one tree copy carries through its walk: the destination's root folder (a source tree that
// holds its own destination, such as a staging folder inside the book folder, skips that folder
// instead of copying its growing copy into itself), the chain of source folders being copied
// (a link back into one of them would never end), and the first failure.
struct CopyWalk {
  struct Id {
    dev_t dev;
    ino_t ino;
  };
  Id root{};
  std::vector<Id> open_folders;
  std::string failed_path;
  std::string reason;

  bool fail(const std::string& path, std::string why) {
    if (failed_path.empty()) {
      failed_path = path;
      reason = std::move(why);
    }
    return false;
  }
  bool fail_errno(const std::string& path, const char* what) { return fail(path, what + base::errno_text(errno)); }
  bool is_open_folder(const struct stat& st) const {
    for (const Id& id : open_folders)
      if (id.dev == st.st_dev && id.ino == st.st_ino) return true;
    return false;
  }
};

// Copies one regular file; `follow` opens through a link (already known to end at a regular
// file). An existing target makes the copy fail and stays untouched.
bool copy_file_at(int src_dir, int dst_dir, const char* name, bool follow, const std::string& path, CopyWalk& walk) {
  Fd in(::openat(src_dir, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
  if (!in.valid()) return walk.fail_errno(path, "cannot read the file: ");
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return walk.fail_errno(path, "cannot read the file: ");
  if (!S_ISREG(st.st_mode)) return walk.fail(path, "it is no longer a regular file");
  Fd out(::openat(dst_dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out.valid()) {
    return walk.fail(path, errno == EEXIST ? "a file of that name is already in the copy"
                                           : "cannot create its copy: " + base::errno_text(errno));
  }
  bool ok = copy_content(in.get(), out.get(), st.st_size);
  if (!ok) walk.fail_errno(path, "cannot copy the file: ");
  if (ok) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);
    ok = ::fchmod(out.get(), st.st_mode & kPermissionBits) == 0;
    if (!ok) walk.fail_errno(path, "cannot set the copy's permissions: ");
  }
  if (::close(out.release()) != 0 && ok) ok = walk.fail_errno(path, "cannot write the copy: ");
  if (!ok) ::unlinkat(dst_dir, name, 0);  // no half-written file stays behind
  return ok;
}

bool copy_open_tree(int src_dir, int dst_dir, const std::string& src_path, CopyWalk& walk);

// Copies a sub-folder; `follow` enters it through a link.
bool copy_subdir_at(int src_dir, int dst_dir, const char* name, const struct stat& st, bool follow,
                    const std::string& path, CopyWalk& walk) {
  const bool created = ::mkdirat(dst_dir, name, 0700) == 0;
  if (!created && errno != EEXIST) return walk.fail_errno(path, "cannot create its copy: ");
  Fd src(follow ? ::openat(src_dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : open_subdir(src_dir, name));
  if (!src.valid()) return walk.fail_errno(path, "cannot read the folder: ");
  Fd dst(open_subdir(dst_dir, name));
  if (!dst.valid()) return walk.fail_errno(path, "cannot open its copy: ");
  walk.open_folders.push_back({st.st_dev, st.st_ino});
  const bool ok = copy_open_tree(src.get(), dst.get(), path + "/", walk);
  walk.open_folders.pop_back();
  // The folder's own mode comes last, so that a read-only folder could still be filled.
  if (created) ::fchmod(dst.get(), st.st_mode & kPermissionBits);
  return ok;
}

bool copy_open_tree(int src_dir, int dst_dir, const std::string& src_path, CopyWalk& walk) {
  bool ok = true;
  const bool listed = for_each_entry(src_dir, [&](const char* name) {
    if (!ok) return;  // the first failure ends the copy
    const std::string path = src_path + name;
    struct stat st {};
    if (::fstatat(src_dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = walk.fail_errno(path, "cannot read the entry: ");
      return;
    }
    if (S_ISDIR(st.st_mode)) {
      if (st.st_dev == walk.root.dev && st.st_ino == walk.root.ino) return;
      ok = copy_subdir_at(src_dir, dst_dir, name, st, false, path, walk);
    } else if (S_ISREG(st.st_mode)) {
      ok = copy_file_at(src_dir, dst_dir, name, false, path, walk);
    } else if (S_ISLNK(st.st_mode)) {
      // A link is copied as what it leads to; one that leads nowhere, or back into a folder that
      // holds it, cannot be, and leaving it out would drop pages silently.
      struct stat target {};
      if (::fstatat(src_dir, name, &target, 0) != 0) {
        ok = walk.fail(path, "the link leads nowhere: " + base::errno_text(errno));
      } else if (S_ISDIR(target.st_mode)) {
        if (walk.is_open_folder(target)) {
          ok = walk.fail(path, "the link leads back into a folder that holds it");
        } else if (!(target.st_dev == walk.root.dev && target.st_ino == walk.root.ino)) {
          ok = copy_subdir_at(src_dir, dst_dir, name, target, true, path, walk);
        }
      } else if (S_ISREG(target.st_mode)) {
        ok = copy_file_at(src_dir, dst_dir, name, true, path, walk);
      }
    }
  });
  if (!listed) return walk.fail_errno(src_path, "cannot read the folder: ");
  return ok;
}

// Sums the tree's file sizes. Links count as what they lead to, as the copy takes them; a link
// back into a folder being measured is not followed again.
uint64_t measure_open_dir(int dir_fd, const std::string& folder, bool recurse, uint64_t cluster,
                          std::vector<CopyWalk::Id>& open_folders, std::vector<std::string>& bad_names) {
  uint64_t total = 0;
  for_each_entry(dir_fd, [&](const char* name) {
    if (!IsPrintableName(name)) bad_names.push_back(folder + name);
    struct stat st {};
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    const bool link = S_ISLNK(st.st_mode);
    if (link && ::fstatat(dir_fd, name, &st, 0) != 0) return;
    if (S_ISDIR(st.st_mode)) {
      if (!recurse || name[0] == '.') return;
      for (const auto& id : open_folders)
        if (id.dev == st.st_dev && id.ino == st.st_ino) return;
      Fd sub(link ? ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : open_subdir(dir_fd, name));
      if (!sub.valid()) return;
      open_folders.push_back({st.st_dev, st.st_ino});
      total += measure_open_dir(sub.get(), folder + name + "/", true, cluster, open_folders, bad_names);
      open_folders.pop_back();
      return;
    }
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

Status CopyTree(const std::string& source, const std::string& destination) {
  if (!ForceDirectories(destination)) {
    return make_error(ErrorCode::Io, "cannot create the folder: " + base::errno_text(errno), destination);
  }
  Fd src(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!src.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return {};  // nothing to copy
    return make_error(ErrorCode::Io, "cannot read the folder: " + base::errno_text(errno), source);
  }
  Fd dst(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!dst.valid() || ::fstat(dst.get(), &st) != 0) {
    return make_error(ErrorCode::Io, "cannot open the folder: " + base::errno_text(errno), destination);
  }
  CopyWalk walk;
  walk.root = {st.st_dev, st.st_ino};
  struct stat src_st {};
  if (::fstat(src.get(), &src_st) == 0) walk.open_folders.push_back({src_st.st_dev, src_st.st_ino});
  if (!copy_open_tree(src.get(), dst.get(), WithSlash(source), walk)) {
    return make_error(ErrorCode::Io, walk.reason, walk.failed_path);
  }
  return {};
}

bool CopyDirTree(const std::string& source, const std::string& destination) {
  return CopyTree(source, destination).has_value();
}

DirDiskSize GetDirDiskSize(const std::string& folder, bool recurse, uint64_t cluster_size) {
  DirDiskSize result;
  if (cluster_size == 0) cluster_size = 1;
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return result;
  std::vector<CopyWalk::Id> open_folders;
  struct stat st {};
  if (::fstat(dir.get(), &st) == 0) open_folders.push_back({st.st_dev, st.st_ino});
  result.bytes =
      measure_open_dir(dir.get(), WithSlash(folder), recurse, cluster_size, open_folders, result.bad_name_paths);
  if (!result.bad_name_paths.empty()) result.bad_name_path = result.bad_name_paths.back();
  return result;
}

uint64_t RoundUpToCluster(uint64_t n, uint64_t c) {
  if (c == 0 || n % c == 0) return n;
  return (n / c + 1) * c;
}

bool IsPrintableName(std::string_view name) {
  for (size_t at = 0; at < name.size();) {
    const text::Utf8Step step = text::decode_utf8(name, at);
    const char32_t c = step.code_point;
    // C0 controls, DEL and C1 controls; kInvalidUtf8 lies above every code point.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == text::kInvalidUtf8) return false;
    at += step.length;
  }
  return true;
}

}  // namespace quillet::compiler
