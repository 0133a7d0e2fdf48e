// Where the running program's file is, and the folder a path lies in.
#include "gtk/shell/program_path.h"

#include <limits.h>
#include <stdlib.h>

namespace quillet::shell {

std::string OwnProgramPath(const char* argv0, const char* fallback) {
  char resolved[PATH_MAX];
  if (realpath("/proc/self/exe", resolved)) return resolved;
  return argv0 ? argv0 : fallback;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace quillet::shell
