// Compile: turns a project snapshot into a book program, the viewer stub with the book's icon
// followed by a sealed container holding the pages, the templates and the book configuration.
#pragma once

#include <functional>
#include <string>

#include "core/archive/writer.h"
#include "core/base/result.h"
#include "core/compiler/compiler_archive.h"
#include "core/compiler/stub_icon.h"
#include "core/project/project.h"

namespace quillet::compiler {

// Receives the compile's progress: 0, 5, 10, 15, 20, 25, 30, 35, 40 and 45, then rising whole
// percents between 45 and 85 as the book's bytes are packed, then 85 and 100, for a compile that
// succeeds; a failing compile stops reporting at its step. Called on the thread that runs Compile.
using CompileProgress = std::function<void(int percent)>;

// What a successful compile made.
struct CompileReport {
  std::string output;                        // the book program written
  IconOutcome icon = IconOutcome::NotAsked;  // what became of the project's icon
  archive::BuildStats stats;                 // files, pages and bytes of the archive
};

// Makes its own folder in the staging area and fills it (eBook, ControlBar, Search and Data),
// then writes stub, placeholder trailer and archive to a temporary file in the output folder,
// signs it and renames it to Compiler-OutEXEFile, so that the output path only ever holds a
// complete book. Relies on CheckErrors having passed on the same snapshot just before. On
// failure the error's context names the step, with the author's own path where a file is to
// blame; the temporary file is removed and an earlier book at the output path stays as it was.
// The compile's staging folder is removed in every case; nothing else in the staging area is
// touched, so any number of compiles may run at once.
//
// Compile works only on the snapshot, the archive and the file system: it may run on a worker
// thread while the project goes on changing, provided `archive` is used by nobody else meanwhile
// and `icons` may be used from that thread. `icons` makes the book's icon from the project's icon
// file; a file it cannot read fails the compile.
Result<CompileReport> Compile(const project::ProjectSnapshot& project, CompilerArchive& archive,
                              const IconReader& icons, const CompileProgress& progress = {});

}  // namespace quillet::compiler
