// Makes the book configuration from the project: drops compiler-only lines, sets the book's URLs.
#include "core/compiler/book_config_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace quillet::compiler {
namespace {

// Turns a project's settings into the configuration stored with the book. BookConfig copies the
// settings, strips the compiler's lines and replaces disk paths with book addresses from BookUrl;
// WriteBookConfig serializes that copy to disk. The project itself is never changed.
constexpr std::string_view kBookUrlPrefix = "quillet://eBook/";

bool starts_with(const std::string& line, std::string_view prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

void remove_lines_starting_with(std::vector<std::string>& lines, std::string_view prefix) {
  std::erase_if(lines, [&](const std::string& line) { return starts_with(line, prefix); });
}

std::string with_trailing_separator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::string BookUrl(const std::string& book_dir, const std::string& path) {
  // The cut is a length, not a comparison, so path must really lie under book_dir. With "/b" the
  // cut is 3 and "/b/img/a.png" gives "img/a.png"; "/b" itself is shorter than the cut and gives
  // the bare prefix.
  const size_t cut = with_trailing_separator(book_dir).size();
  std::string rel = path.size() > cut ? path.substr(cut) : std::string();
  std::replace(rel.begin(), rel.end(), '\\', '/');
  return std::string(kBookUrlPrefix) + rel;
}

config::SettingsList BookConfig(const config::SettingsList& project, const BookPaths& paths) {
  config::SettingsList cfg(project.lines());
  // "Compiler-" first, then "CompilerPages-": plain, case-sensitive prefixes.
  remove_lines_starting_with(cfg.lines(), "Compiler-");
  // The first pass does not catch these lines, since "CompilerPages-" has a "P" where "Compiler-"
  // has its hyphen.
  remove_lines_starting_with(cfg.lines(), "CompilerPages-");

  cfg.set("Common-StartFile", BookUrl(paths.book_dir, paths.start_file));
  const bool contents_shown =
      project.value("ContentsBar-Enabled") == "1" && project.value("ContentsBar-SearchBarOnly") != "1";
  if (contents_shown) {
    std::string area = BookUrl(paths.book_dir, paths.contents_dir);
    if (area.back() != '/') area += '/';
    cfg.set("Common-ContentsArea", area);
    cfg.set("Common-ContentsFile", BookUrl(paths.book_dir, paths.contents_file));
  }
  return cfg;
}

Status WriteBookConfig(const config::SettingsList& project, const BookPaths& paths, const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) return make_error(ErrorCode::Io, "cannot create the folder: " + ec.message(), parent.string());

  const std::string text = BookConfig(project, paths).serialize();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffered bytes, so the test has to come after it to notice a write that
  // fails at the flush.
  out.close();
  if (!out) return make_error(ErrorCode::Io, std::string("cannot write the file: ") + std::strerror(errno), path);
  return {};
}

}  // namespace quillet::compiler
