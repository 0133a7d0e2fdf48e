// BackgroundCompile: the checks and the compile of one project snapshot on a worker thread, so
// that a window stays responsive while a book is made.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/compiler/compile.h"
#include "core/compiler/project_checks.h"
#include "core/project/project.h"

namespace quillet::compiler {

// The end of a background compile.
struct CompileOutcome {
  CheckOutcome check;                            // the compile ran only when check.code is kCheckOk
  std::optional<Result<CompileReport>> compiled;  // set when the compile ran
};

// Runs CheckErrors and then, when they pass, Compile on the snapshot, on a thread of its own. The
// compile reads the viewer stub and the support pages from its own reader of `program_path`'s
// archive, so nothing is shared with the caller's thread. Both callbacks run on the worker thread:
// a window passes them on to its main loop (for GLib, g_main_context_invoke) and must not touch
// its widgets from them directly. `on_done` is called exactly once, last. The destructor waits
// for the worker to finish.
class BackgroundCompile {
 public:
  using DoneFn = std::function<void(CompileOutcome outcome)>;

  BackgroundCompile(project::ProjectSnapshot snapshot, std::string program_path, CompileProgress on_progress,
                    DoneFn on_done);
  ~BackgroundCompile();
  BackgroundCompile(const BackgroundCompile&) = delete;
  BackgroundCompile& operator=(const BackgroundCompile&) = delete;

  // True until on_done has returned.
  bool Running() const { return m_running.load(); }

 private:
  std::atomic<bool> m_running{true};
  std::thread m_thread;
};

// What BackgroundCompile runs, on the calling thread.
CompileOutcome CheckAndCompile(const project::ProjectSnapshot& snapshot, CompilerArchive& archive,
                               const CompileProgress& progress, const VolumeQuery& volumes = VolumeQuery());

}  // namespace quillet::compiler
