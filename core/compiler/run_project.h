// RunProject: starts the compiled book, when there is one.
#pragma once

#include <string>

#include "core/project/project.h"

namespace quillet::compiler {

// Opens a file with the desktop's default action. Implemented by the programs; faked in tests.
class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual void RunFile(const std::string& path) = 0;
};

// Starts Compiler-OutEXEFile through the launcher when a file exists there; otherwise does
// nothing. Reports nothing either way.
void RunProject(const project::Project& project, Launcher& launcher);

}  // namespace quillet::compiler
