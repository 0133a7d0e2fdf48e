/*
 * Gives the project commands their shared steps: making or opening a project, reading
 * Section-Key=Value texts and applying them. A command parses its assignments first, gets a
 * project, passes both to apply_assignments and then saves by itself, since nothing here writes
 * the project file.
 */
#include "apps/quilletc/project_cli.h"

#include <filesystem>

#include "apps/quilletc/commands.h"
#include "core/base/ascii.h"
#include "core/base/file.h"
#include "core/project/app_folders.h"
#include "core/project/out_file_path.h"

namespace quillet::cli {

std::unique_ptr<CliProject> make_cli_project() {
  // The CliProject is made first because the project's constructor takes its host. Being on the
  // heap, the host keeps its address when the returned pointer is moved.
  auto cli = std::make_unique<CliProject>();
  cli->project = std::make_unique<project::Project>(project::AppFolders::ForProgramIn(program_dir()), cli->host);
  return cli;
}

Result<std::unique_ptr<CliProject>> open_cli_project(const std::string& path) {
  const std::string full = absolute_path(path);
  // The path is made absolute for the test and the opening, but the error shows it as the caller
  // gave it.
  if (!base::FileExists(full)) return make_error(ErrorCode::NotFound, "no such project file", path);
  auto cli = make_cli_project();
  QUILLET_TRY(cli->project->OpenProject(full));
  return cli;
}

std::optional<Assignment> parse_assignment(const std::string& text) {
  const size_t eq = text.find('=');
  const size_t dash = text.find('-');
  // The first '-' and the first '=' divide the text, so "Common-EbookName=A-b=c" gives Common,
  // EbookName and "A-b=c". The last test refuses an empty key, as in "Common-=x" where 6 + 1 >= 7,
  // and also a dash that comes after the '='. An empty value passes.
  if (eq == std::string::npos || dash == std::string::npos || dash == 0 || dash + 1 >= eq) return std::nullopt;
  return Assignment{text.substr(0, dash), text.substr(dash + 1, eq - dash - 1), text.substr(eq + 1)};
}

void apply_assignments(project::Project& project, const std::vector<Assignment>& assignments) {
  auto is = [](const Assignment& a, std::string_view section, std::string_view key) {
    return quillet::ascii_lower(a.section) == quillet::ascii_lower(section) &&
           quillet::ascii_lower(a.key) == quillet::ascii_lower(key);
  };
  // The flags are gathered over the whole list and used after the loop, so the order of the
  // assignments does not affect how the output gets named. Names are compared without regard to
  // ASCII case.
  bool names_book = false, names_output = false, sets_edited_flag = false;
  for (const Assignment& a : assignments) {
    project.SetParam(a.section, a.key, a.value);
    names_book |= is(a, "Common", "EbookName");
    names_output |= is(a, "Compiler", "OutEXEFile");
    sets_edited_flag |= is(a, "Compiler", "OutEXEFileEdited");
  }
  // Naming the output also marks it as edited, which keeps a later change of the book's name from
  // replacing it. A flag set explicitly in the same list is left as given.
  if (names_output && !sets_edited_flag) project.SetParam("Compiler", "OutEXEFileEdited", "1");
  // The output is named after the book only if this list did not name it and the flag, read after
  // all assignments, is not "1".
  if (names_book && !names_output && project.GetParam("Compiler", "OutEXEFileEdited") != "1") {
    project.SetParam("Compiler", "OutEXEFile",
                     project::GenOutFilePath(project.Folders(), project.GetParam("Common", "EbookName")));
  }
}

std::string absolute_path(const std::string& path) {
  // An empty path stays empty instead of being resolved against the current folder.
  if (path.empty()) return path;
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  // Normalizing works on the text alone and does not follow symbolic links: "../x/./b.qlb" in /w
  // becomes /x/b.qlb. If the path cannot be made absolute, it is returned unchanged.
  return ec ? path : abs.lexically_normal().string();
}

}  // namespace quillet::cli
