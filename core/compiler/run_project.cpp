// Starts the project's output program.
#include "core/compiler/run_project.h"

#include "core/compiler/file_dir_procs.h"

namespace quillet::compiler {

// Takes the output path from the project at each call and hands it to the launcher only after both
// tests pass.
void RunProject(const project::Project& project, Launcher& launcher) {
  const std::string out_file = project.GetPathParam("Compiler", "OutEXEFile");
  if (!out_file.empty() && FileExists(out_file)) launcher.RunFile(out_file);
}

}  // namespace quillet::compiler
