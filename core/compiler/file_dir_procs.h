// FileDirProcs: clear, delete, copy and measure folder trees, and the name tests used on them.
//
// Deleting never follows a symbolic link found inside the tree: it removes the link itself, never
// anything behind it. Copying and measuring take a link as what it leads to (a file or a whole
// folder), enter no folder twice on one path (a link back into a folder that holds it is an error
// for the copy and is skipped by the measure), and skip special files (fifo, socket, device),
// which a book cannot carry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/file.h"

namespace quillet::compiler {

// Deletes every entry of `folder` (the folder itself stays). After the first failed deletion
// nothing further is deleted, but the walk continues making the folders it meets writable.
// True when every entry was deleted. `folder` itself may be a link to the folder to clear.
bool ClearDir(const std::string& folder);

// ClearDir, then removes the folder. True when the folder itself was removed; a link in place of
// the folder is left alone and gives false.
bool DeleteDirTree(const std::string& folder);

// Copies the tree below `source` into `destination`, creating it with its missing parents.
// An existing destination file is never overwritten: that copy fails and stops the walk. Files
// and folders keep their permission bits; empty folders are reproduced. A missing source gives
// an empty destination and true. True when everything was copied.
bool CopyDirTree(const std::string& source, const std::string& destination);
// CopyDirTree that tells why it stopped: the error's context is the source path of the entry that
// could not be copied (a link that leads nowhere or back into its own folder, an unreadable file,
// a name already in the copy), its message the reason.
Status CopyTree(const std::string& source, const std::string& destination);

// Creates a folder together with all missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& folder);
using base::DirectoryExists;
using base::FileExists;

// The result of measuring a tree.
struct DirDiskSize {
  uint64_t bytes = 0;
  std::string bad_name_path;                // the last entry whose name fails IsPrintableName; else empty
  std::vector<std::string> bad_name_paths;  // every such entry, in the order the walk met them
};

// Disk space a copy of the tree needs: each file's size rounded up to `cluster_size`. Entries
// whose names begin with "." that are folders are neither measured nor searched for bad names.
// With `recurse` off only the folder's own entries count. `cluster_size` must be at least 1.
DirDiskSize GetDirDiskSize(const std::string& folder, bool recurse, uint64_t cluster_size);

// n rounded up to a multiple of c (c >= 1).
uint64_t RoundUpToCluster(uint64_t n, uint64_t c);

// True when the name is UTF-8 text without control characters (the empty name included): letters
// of any language pass; a tab, a line break, DEL, the C1 controls and bytes that are not UTF-8
// (a name written in a legacy code page) do not, since no link in a page can name them.
bool IsPrintableName(std::string_view name);

// Appends "/" when missing (the empty text stays empty).
std::string WithSlash(std::string_view folder);

}  // namespace quillet::compiler
