// The installed templates' files as the compiler's pages reach them.
#include "apps/quillet/template_files.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/ascii.h"
#include "core/base/file.h"
#include "core/compiler/project_checks.h"

namespace quillet::compiler_app {
namespace {

namespace fs = std::filesystem;

// In lower case because it is compared with the lowered start of a path. The closing separator
// keeps a sibling such as "quillet\templatesX" out.
constexpr std::string_view kPrefix = "quillet\\templates\\";

// Splits at backslashes into views of the caller's text, so that text must outlive the result.
// "a\\b" with a doubled separator gives "a", "" and "b"; a single separator at the very end adds
// no empty step.
std::vector<std::string_view> steps(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    const size_t cut = path.find('\\');
    out.push_back(path.substr(0, cut));
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return out;
}

}  // namespace

std::optional<Result<protocol::ServedEntry>> TemplateFileEntry(std::string_view archive_path,
                                                               const project::AppFolders& folders) {
  if (ascii_lower(archive_path.substr(0, kPrefix.size())) != kPrefix) return std::nullopt;
  const Error none = make_error(ErrorCode::NotFound, "no such template file", std::string(archive_path));
  const std::vector<std::string_view> parts = steps(archive_path.substr(kPrefix.size()));
  // The kind, the template's name and at least one step of the file's path are required.
  if (parts.size() < 3) return none;
  const std::string kind = ascii_lower(parts[0]);
  std::string root;
  if (kind == "controlbar") root = folders.app_ctrl_bar_templates_dir;
  else if (kind == "searchbar")
    root = folders.app_search_bar_templates_dir;
  else
    return none;
  if (!compiler::IsTemplateName(parts[1])) return none;
  fs::path file = fs::path(root) / std::string(parts[1]);
  const fs::path folder = file;
  for (size_t i = 2; i < parts.size(); ++i) {
    // Looks only at whole steps between backslashes. A step may still contain a slash, or name a
    // link, so the comparison of resolved paths further down decides what is served.
    if (parts[i].empty() || parts[i] == "." || parts[i] == "..") return none;
    file /= std::string(parts[i]);
  }
  std::error_code ec;
  // Both sides are resolved, so a link in the path to the templates folder itself does not make
  // the comparison fail. A path that does not exist gives an error here and ends as NotFound.
  const fs::path real_folder = fs::canonical(folder, ec);
  if (ec) return none;
  const fs::path real_file = fs::canonical(file, ec);
  if (ec || !fs::is_regular_file(real_file, ec)) return none;
  // The added slash keeps a neighbour out: for the folder /t/Plain, the file /t/Plain2/x.js does
  // not match "/t/Plain/".
  const std::string inside = real_folder.string() + "/";
  if (real_file.string().compare(0, inside.size(), inside) != 0) return none;
  auto data = base::ReadWholeFile(real_file.string());
  if (!data) return none;
  // The archive path names the file, so the scheme types it by its extension.
  return protocol::ServedEntry{std::move(*data), std::string(archive_path)};
}

}  // namespace quillet::compiler_app
