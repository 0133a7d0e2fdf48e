// ClassifyDrop: reads a dropped text/uri-list and decides what it asks of the compiler window.
#include "core/project/dropped_files.h"

#include <sys/stat.h>

#include "core/base/ascii.h"
#include "core/project/project.h"

namespace quillet::project {
namespace {

// Turns the text of a drop into one decision for the compiler window. DroppedPaths splits the list
// into lines and passes each address through local_path, which yields a decoded path or an empty
// text for an address that is not local. ClassifyDrop then insists on a single usable path and
// asks kind_of what it is on disk, so the decision itself needs no file system; the one-argument
// form supplies a kind_of based on stat.
constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kLocalHost = "localhost";

// The percent-decoded text, or empty for a bad escape or an escaped NUL (which no path holds).
std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" at the end has size 2 and i 0, so it is refused
    // before text[i + 2] could be read past the end.
    if (i + 2 >= text.size()) return {};
    const int high = hex_digit_value(text[i + 1]);
    const int low = hex_digit_value(text[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return {};
    // For "%2F" this is 2 * 16 + 15 = 47, the "/" character.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The local path of a file address ("file:///p" or "file://localhost/p"), or empty.
std::string local_path(std::string_view uri) {
  if (uri.size() < kFileScheme.size() || ascii_lower(uri.substr(0, kFileScheme.size())) != kFileScheme) return {};
  std::string_view rest = uri.substr(kFileScheme.size());
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && ascii_lower(host) != kLocalHost) return {};
  std::string_view path = rest.substr(slash);
  // A query or a fragment is no part of a file's name (a "#" or "?" in a name comes escaped).
  path = path.substr(0, path.find_first_of("?#"));
  // Decoding comes after the cut, so a "%23" in a name turns into "#" without ending the path.
  return percent_decoded(path);
}

std::string_view trimmed_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

bool ends_with_project_extension(const std::string& path) {
  const std::string extension = std::string(".") + kProjectFileExtension;
  // The strict size test keeps the index below in range, and the last condition refuses a file
  // named just ".qlb", which has an extension but no name.
  return path.size() > extension.size() &&
         ascii_lower(std::string_view(path).substr(path.size() - extension.size())) == extension &&
         path[path.size() - extension.size() - 1] != '/';
}

DropAction refused(std::string message) { return DropAction{DropKind::Refused, {}, std::move(message)}; }

}  // namespace

std::vector<std::string> DroppedPaths(std::string_view uri_list) {
  std::vector<std::string> paths;
  size_t at = 0;
  // The bound includes the size itself: text that ends in a line feed gives one last empty line,
  // which is skipped, and at then passes the size and ends the loop.
  while (at <= uri_list.size()) {
    size_t end = uri_list.find('\n', at);
    if (end == std::string_view::npos) end = uri_list.size();
    const std::string_view line = trimmed_line(uri_list.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line.front() == '#') continue;
    paths.push_back(local_path(line));
  }
  return paths;
}

DropAction ClassifyDrop(std::string_view uri_list, const std::function<PathKind(const std::string&)>& kind_of) {
  const std::vector<std::string> paths = DroppedPaths(uri_list);
  if (paths.empty())
    return refused("Nothing that can be opened was dropped. Drop a folder of pages or a project file.");
  // Addresses that are not local count too, because DroppedPaths keeps an empty entry for them. A
  // folder dropped with a web link is refused as two.
  if (paths.size() > 1)
    return refused("Drop one folder of pages, or one project file, at a time; " + std::to_string(paths.size()) +
                   " were dropped.");
  std::string path = paths.front();
  if (path.empty())
    return refused(
        "Only folders and files on this computer can be dropped here. Drop a folder of pages or a "
        "project file.");
  switch (kind_of(path)) {
    case PathKind::Missing: return refused(path + " does not exist.");
    case PathKind::Folder:
      if (path.back() != '/') path += '/';
      return DropAction{DropKind::BookFolder, std::move(path), {}};
    case PathKind::File:
      if (ends_with_project_extension(path)) return DropAction{DropKind::ProjectFile, std::move(path), {}};
      return refused(path + " is neither a folder nor a project file (." + kProjectFileExtension +
                     "). Drop the folder that holds the book's pages, or a project file.");
  }
  // Each enumerator returns inside the switch, so only a value outside PathKind gets here.
  return refused(path + " does not exist.");
}

DropAction ClassifyDrop(std::string_view uri_list) {
  return ClassifyDrop(uri_list, [](const std::string& path) {
    struct stat info {};
    // stat follows symbolic links: a link to a folder is a folder, and a dangling link is missing.
    if (::stat(path.c_str(), &info) != 0) return PathKind::Missing;
    if (S_ISDIR(info.st_mode)) return PathKind::Folder;
    // Devices, sockets and pipes are reported as missing, since none of them can be opened as a
    // project.
    return S_ISREG(info.st_mode) ? PathKind::File : PathKind::Missing;
  });
}

}  // namespace quillet::project
