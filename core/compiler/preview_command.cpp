// The test browser's command line for a project's preview.
#include "core/compiler/preview_command.h"

#include <charconv>

#include "core/base/file.h"
#include "core/compiler/book_config_writer.h"
#include "core/compiler/project_checks.h"

namespace quillet::compiler {
namespace {

// A start size as the book takes it: a whole number of at least 1, else nothing.
std::string whole_size(const std::string& text) {
  int value = 0;
  // from_chars skips no leading space or plus sign and stops at the first character that is no
  // digit, so "800px" parses as 800 but fails the test of end; an empty text or one too large for
  // int sets error.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return {};
  // Writing the parsed number back drops leading zeros: "0800" becomes "800".
  return std::to_string(value);
}

}  // namespace

Result<std::vector<std::string>> PreviewCommand(const project::ProjectSnapshot& project,
                                                const std::string& browser_program) {
  const ProjectPaths paths = GetProjectPaths(project);
  if (paths.start_page.empty())
    return make_error(ErrorCode::NotFound, "There is no start page to preview: choose one on the Files page.");
  if (!base::FileExists(paths.start_page))
    return make_error(ErrorCode::NotFound,
                      "There is no start page to preview: " + paths.start_page +
                          " does not exist. Choose the start page on the Files page.",
                      paths.start_page);
  // An unset book folder is no error: the start page then goes by its path.
  const bool folder_given = !paths.book_dir.empty();
  if (folder_given && !base::DirectoryExists(paths.book_dir))
    return make_error(ErrorCode::NotFound,
                      "The book folder " + paths.book_dir + " does not exist. Choose it on the Files page.",
                      paths.book_dir);

  std::vector<std::string> command{browser_program};
  if (const std::string name = project.GetParam("Common", "EbookName"); !name.empty()) {
    command.push_back("--title");
    command.push_back(name);
  }
  const std::string width = whole_size(project.GetParam("Window", "InitWdt"));
  const std::string height = whole_size(project.GetParam("Window", "InitHgt"));
  // The size goes in only as a pair: "800" with an empty height leaves the option out.
  if (!width.empty() && !height.empty()) {
    command.push_back("--size");
    command.push_back(width + "x" + height);
  }
  // book_dir ends with "/", so "/a/book/" does not take in "/a/book2/x.html". The comparison is
  // plain text: a start page that reaches the folder by another spelling, such as through a link,
  // takes the else branch.
  if (folder_given && IsFileInside(paths.start_page, paths.book_dir)) {
    command.push_back("--root");
    command.push_back(paths.book_dir);
    command.push_back(BookUrl(paths.book_dir, paths.start_page));
  } else {
    command.push_back(paths.start_page);
  }
  return command;
}

}  // namespace quillet::compiler
