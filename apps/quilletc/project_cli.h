// What the project commands (new, set, build, check) share: a project without pages around it, with
// the application folders beside the running program.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/project/project.h"

namespace quillet::cli {

// The command line has no pages to tell about project changes.
class SilentProjectHost : public project::ProjectHost {
 public:
  void CallPageScript(project::PagePane, std::string_view) override {}
  void NavigateBrowser(std::string_view) override {}
};

// A project and the host it talks to, kept together.
struct CliProject {
  SilentProjectHost host;
  std::unique_ptr<project::Project> project;
};

// An empty project whose application folders are those beside the running program.
std::unique_ptr<CliProject> make_cli_project();

// Opens an existing project file (taken as an absolute path, so that the project's relative
// paths resolve against its folder). A missing file is an error.
Result<std::unique_ptr<CliProject>> open_cli_project(const std::string& path);

// One "Section-Key=Value" of the command line.
struct Assignment {
  std::string section, key, value;
};

// "Section-Key=Value": the section ends at the first "-", the key at the first "=".
std::optional<Assignment> parse_assignment(const std::string& text);

// Sets each value in order, as the settings pages would: a new book name also renames an output
// that still follows the name (Compiler-OutEXEFileEdited not "1"), unless the same command line
// names the output itself, which then counts as edited.
void apply_assignments(project::Project& project, const std::vector<Assignment>& assignments);

// The path made absolute against the working folder (unchanged when empty).
std::string absolute_path(const std::string& path);

}  // namespace quillet::cli
