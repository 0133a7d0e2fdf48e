// Compile: turns the open project into a book program, the viewer stub with the book's icon
// followed by a sealed container holding the pages, the templates and the book configuration.
#pragma once

#include <string>

#include "core/base/result.h"
#include "core/compiler/compiler_archive.h"
#include "core/project/project.h"

namespace quillet::compiler {

// Receives the compile's progress: exactly 0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 85 and 100 for
// a compile that succeeds, in that order; a failing compile stops reporting at its step. Called
// on the compiling thread; it may pump the window's messages.
class CompileProgress {
 public:
  virtual ~CompileProgress() = default;
  virtual void Report(int percent) = 0;
};

// Fills the staging folder (eBook, ControlBar, Search and Data), then writes stub, placeholder
// trailer and archive to a temporary file in the output folder, signs it and renames it to
// Compiler-OutEXEFile, so that the output path only ever holds a complete book. Relies on
// CheckErrors having passed just before. On failure the error's context names the step, the
// temporary file is removed and an earlier book at the output path stays as it was; the staging
// folder keeps what was copied. After success the staging folder is empty.
Status Compile(const project::Project& project, CompilerArchive& archive, CompileProgress& progress);

}  // namespace quillet::compiler
