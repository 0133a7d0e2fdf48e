// Checks and compile of one snapshot on a worker thread.
#include "core/compiler/background_compile.h"

#include <utility>

namespace quillet::compiler {

// Checks a project snapshot and compiles it when the checks pass, either on the calling thread
// with the caller's archive or on a worker that opens its own. The worker owns moved-in copies of
// its inputs and shares just the running flag with its object, whose destructor joins it.
CompileOutcome CheckAndCompile(const project::ProjectSnapshot& snapshot, CompilerArchive& archive,
                               const CompileProgress& progress, const VolumeQuery& volumes) {
  CompileOutcome outcome;
  outcome.check = CheckErrors(snapshot, volumes);
  if (outcome.check.code == kCheckOk) outcome.compiled.emplace(Compile(snapshot, archive, progress));
  return outcome;
}

BackgroundCompile::BackgroundCompile(project::ProjectSnapshot snapshot, std::string program_path,
                                     CompileProgress on_progress, DoneFn on_done) {
  m_thread = std::thread([this, snapshot = std::move(snapshot), program_path = std::move(program_path),
                          on_progress = std::move(on_progress), on_done = std::move(on_done)]() {
    CompileOutcome outcome;
    outcome.check = CheckErrors(snapshot);
    if (outcome.check.code == kCheckOk) {
      auto archive = CompilerArchive::Open(program_path);
      if (!archive) {
        // A failed open is stored as a failed compile, so `compiled` is set here although Compile
        // never ran.
        outcome.compiled.emplace(make_error(archive.error().code, "cannot read the compiler's own archive: " +
                                                                      archive.error().describe()));
      } else {
        outcome.compiled.emplace(Compile(snapshot, *archive, on_progress));
      }
    }
    // The flag falls after the callback, so Running() is still true inside on_done. The callback
    // must not destroy this object: the destructor would join the very thread it runs on.
    if (on_done) on_done(std::move(outcome));
    m_running = false;
  });
}

BackgroundCompile::~BackgroundCompile() {
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace quillet::compiler
