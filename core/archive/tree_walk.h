// Collects the directories that hold files and the files of a tree to pack, in archive form.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"

namespace quillet::archive::detail {

struct WalkedDir {
  std::string path;  // relative to the root, "\" separators, folded; the root is ""
  std::string disk;  // path on disk, ending with "/"
};

struct WalkedFile {
  size_t dir = 0;     // index into WalkedTree::dirs (the order in which directories were found)
  std::string name;   // folded file name
  std::string disk;   // path on disk
  uint64_t size = 0;  // its size when the folder was listed
};

struct WalkedTree {
  std::vector<WalkedDir> dirs;
  std::vector<WalkedFile> files;
};

// Walks root: skips names that begin with "."; lists a directory only when it holds a regular file
// directly; follows links but enters each directory once. A name with CR, LF or "\" cannot be
// stored in the archive's lists and is an error, as is a tree with more than max_directories
// listed directories.
Result<WalkedTree> WalkTree(const std::string& root, size_t max_directories);

}  // namespace quillet::archive::detail
