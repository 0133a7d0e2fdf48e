// Where ExecuteFile may open a file: inside the folder that holds the book.
#include "core/objects/book_file_path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace quillet::objects {
namespace {

Error outside(std::string_view file_name, std::string_view why) {
  return make_error(ErrorCode::Invalid, "ExecuteFile: '" + std::string(file_name) +
                                            "' is not a file in the book's folder (" + std::string(why) + ")");
}

// realpath(3), or nothing with errno set.
std::optional<std::string> real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

bool lies_in(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  return path.starts_with(prefix);
}

}  // namespace

Result<std::string> ResolveBookFile(std::string_view app_dir, std::string_view file_name) {
  if (file_name.find('\0') != std::string_view::npos) return outside(file_name, "it holds a NUL character");
  std::string name(file_name);
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.starts_with('/')) return outside(file_name, "it is an absolute path");

  // "." and ".." first, by name: a ".." may step back down into the folder, never out of it.
  std::vector<std::string_view> kept;
  std::string_view rest(name);
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (kept.empty()) return outside(file_name, "it leads out of the folder");
      kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  std::string path(app_dir);
  if (!path.ends_with('/')) path += '/';
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) path += '/';
    path += kept[i];
  }

  // Then by what is on disk: links are followed, and where they end counts.
  auto real = real_path(path);
  if (!real) {
    if (errno == ENOENT || errno == ENOTDIR) return path;  // nothing there: nothing opens
    return outside(file_name, std::strerror(errno));
  }
  auto folder = real_path(std::string(app_dir));
  if (!folder || !lies_in(*real, *folder)) return outside(file_name, "it leads out of the folder");
  return *real;
}

}  // namespace quillet::objects
