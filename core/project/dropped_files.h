// ClassifyDrop: what a drop of files onto the compiler window asks for (a book folder, a project
// file, or nothing, with the reason).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::project {

enum class DropKind {
  BookFolder,   // start a project from this folder of pages
  ProjectFile,  // open this project
  Refused,      // nothing happens but a message
};

struct DropAction {
  DropKind kind = DropKind::Refused;
  std::string path;     // BookFolder: the folder with a trailing "/"; ProjectFile: the file
  std::string message;  // Refused: what was wrong and what to drop instead, for the author
};

enum class PathKind { Missing, Folder, File };

// The local paths a text/uri-list names, one per address, in order: blank lines and "#" comment
// lines skipped, CR LF or LF line ends. An address that is no file address on this computer
// (another scheme, another host, a bad or NUL escape, no absolute path) gives an empty path in
// its place, so that the caller can tell the author what was dropped.
std::vector<std::string> DroppedPaths(std::string_view uri_list);

// The decision for a drop: exactly one local path, which is a folder (the book folder) or a file
// whose name ends in ".qlb" in any case (a project). `kind_of` tells what a path is on disk.
DropAction ClassifyDrop(std::string_view uri_list, const std::function<PathKind(const std::string&)>& kind_of);

// ClassifyDrop against the file system.
DropAction ClassifyDrop(std::string_view uri_list);

}  // namespace quillet::project
