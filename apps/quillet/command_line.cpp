// The compiler window's command line.
#include "apps/quillet/command_line.h"

#include <glib.h>
#include <limits.h>
#include <stdlib.h>

namespace quillet::compiler_app {
namespace {

// Folds dots by text alone first, so "../b/x" from /home/u gives /home/b/x even when nothing
// exists there; an empty working folder means the process's current one.
std::string absolute(const std::string& path, const std::string& working_folder) {
  gchar* made = g_canonicalize_filename(path.c_str(), working_folder.empty() ? nullptr : working_folder.c_str());
  std::string result = made;
  g_free(made);
  char resolved[PATH_MAX];
  // Fails for a path that does not exist, and the folded text is returned instead.
  if (realpath(result.c_str(), resolved)) return resolved;
  return result;
}

}  // namespace

CompilerArguments ParseCompilerArguments(const std::vector<std::string>& arguments, const std::string& working_folder) {
  CompilerArguments parsed;
  for (const std::string& arg : arguments) {
    // Any other word starting with a dash is skipped without an error, as is an empty one.
    if (arg == "--automation") parsed.automation = true;
    else if (!arg.empty() && arg.front() != '-')
      parsed.project_file = absolute(arg, working_folder);
  }
  return parsed;
}

}  // namespace quillet::compiler_app
