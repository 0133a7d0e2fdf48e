#include "apps/quilletc/project_cli.h"

#include <filesystem>

#include "apps/quilletc/commands.h"
#include "core/base/file.h"
#include "core/project/app_folders.h"

namespace quillet::cli {

std::unique_ptr<CliProject> make_cli_project() {
  auto cli = std::make_unique<CliProject>();
  cli->project = std::make_unique<project::Project>(project::AppFolders::ForProgramIn(program_dir()), cli->host);
  return cli;
}

Result<std::unique_ptr<CliProject>> open_cli_project(const std::string& path) {
  const std::string full = absolute_path(path);
  if (!base::FileExists(full)) return make_error(ErrorCode::NotFound, "no such project file", path);
  auto cli = make_cli_project();
  QUILLET_TRY(cli->project->OpenProject(full));
  return cli;
}

std::string absolute_path(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  return ec ? path : abs.lexically_normal().string();
}

}  // namespace quillet::cli
