/*
 * Gathers what an archive will hold from a folder on disk, without opening any of the files.
 * WalkTree checks the root and gives a Walker the tree to fill; walk lists one folder, records it
 * if it holds files directly, recurses into its subfolders and then adds its own files. Stored
 * paths and names are folded to lower case, while the disk paths keep the spelling needed to open
 * them. An error ends the walk at once and no tree is returned.
 */
#include "core/archive/tree_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "core/archive/format.h"
#include "core/archive/string_list.h"
#include "core/base/ascii.h"
#include "core/base/file.h"

namespace quillet::archive::detail {
namespace {

class Walker {
 public:
  Walker(WalkedTree& tree, size_t max_directories) : m_tree(tree), m_max_directories(max_directories) {}

  Status walk(const std::string& disk, const std::string& rel) {
    std::vector<std::pair<std::string, uint64_t>> files;  // name and size
    std::vector<std::string> subdirs;
    QUILLET_TRY(list(disk, files, subdirs));
    // Sorted here only so that provisional indexes do not depend on the file system's order.
    std::sort(files.begin(), files.end());
    std::sort(subdirs.begin(), subdirs.end());
    // Fixed before the recursion, which appends more directories. A folder with only subfolders
    // keeps 0 here, and it goes unused because its file loop is empty.
    size_t index = 0;
    if (!files.empty()) {
      if (m_tree.dirs.size() >= m_max_directories)
        return make_error(ErrorCode::TooLarge,
                          "more than " + std::to_string(m_max_directories) +
                              " folders hold files; an archive cannot code more directories",
                          disk);
      index = m_tree.dirs.size();
      m_tree.dirs.push_back({ascii_lower(rel), disk});
    }
    for (const std::string& name : subdirs) {
      // The original spelling is carried down, as in "Docs", separator, "Img"; folding happens
      // only when a path is stored.
      std::string child_rel = rel.empty() ? name : rel + format::kArchivePathSeparator + name;
      QUILLET_TRY(walk(disk + name + "/", child_rel));
    }
    for (auto& [name, size] : files) m_tree.files.push_back({index, ascii_lower(name), disk + name, size});
    return {};
  }

  // Marks a directory as entered; false when it was entered before (a link loop or a second link).
  bool enter(const struct stat& st) { return m_seen.insert({st.st_dev, st.st_ino}).second; }

 private:
  Status list(const std::string& disk, std::vector<std::pair<std::string, uint64_t>>& files,
              std::vector<std::string>& subdirs) {
    DIR* dir = ::opendir(disk.c_str());
    if (!dir) return make_error(ErrorCode::Io, "cannot read folder: " + base::errno_text(errno), disk);
    Status status;
    for (;;) {
      // readdir returns null both at the end and on an error, and only errno tells them apart, so
      // a value left by an earlier call such as stat must be cleared.
      errno = 0;
      struct dirent* entry = ::readdir(dir);
      if (!entry) {
        if (errno != 0) status = make_error(ErrorCode::Io, "cannot read folder: " + base::errno_text(errno), disk);
        break;
      }
      std::string name = entry->d_name;
      if (name.empty() || name[0] == '.') continue;
      struct stat st;
      if (::stat((disk + name).c_str(), &st) != 0) continue;  // a dangling link holds nothing to pack
      bool is_dir = S_ISDIR(st.st_mode);
      if (!is_dir && !S_ISREG(st.st_mode)) continue;  // devices, pipes and sockets are not files
      if (name.find_first_of("\r\n\\") != std::string::npos) {
        status = make_error(ErrorCode::Unsupported,
                            "the name holds a line break or a backslash, which an archive cannot store", disk + name);
        // Leaves the loop instead of returning, so that closedir still runs.
        break;
      }
      if (!is_dir) files.emplace_back(std::move(name), static_cast<uint64_t>(st.st_size));
      else if (enter(st))
        subdirs.push_back(std::move(name));
    }
    ::closedir(dir);
    return status;
  }

  WalkedTree& m_tree;
  size_t m_max_directories;
  // Device and inode together, since inode numbers repeat across file systems.
  std::set<std::pair<dev_t, ino_t>> m_seen;
};

}  // namespace

Result<WalkedTree> WalkTree(const std::string& root, size_t max_directories) {
  std::string disk = root;
  // Paths are formed as disk + name from here on, which needs the slash.
  if (disk.empty() || disk.back() != '/') disk += '/';
  struct stat st;
  if (::stat(disk.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return make_error(ErrorCode::NotFound, "folder to pack does not exist", root);
  WalkedTree tree;
  Walker walker(tree, max_directories);
  // The root counts as entered, so a link inside the tree that leads back to it is not followed.
  walker.enter(st);
  QUILLET_TRY(walker.walk(disk, ""));
  return tree;
}

}  // namespace quillet::archive::detail
