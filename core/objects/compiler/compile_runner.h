// CompileRunner: compiles the open project on a worker thread, so that the window keeps
// repainting and answering while the book is written.
#pragma once

#include <memory>
#include <thread>

#include "core/base/result.h"
#include "core/objects/compiler/compiler_host.h"

namespace quillet::compiler_objects {

// At most one compile runs at a time. The compile works on a copy of the project taken when it
// starts, so edits made meanwhile never mix into the book, and on its own reader of the compiler's
// archive. Its progress reaches the control-bar page as "OnCompileProgress(<percent>);"; its end
// as "onCompileEnd(<text>, <made>, <book>);": after success "", what was made ("Made: 13.6 MB,
// 1.4 s") and the book's path; after a failure its message and two "". Then the output file's
// state is sent again (onOutFileChange). Both go through the host's UI thread.
class CompileRunner {
 public:
  explicit CompileRunner(CompilerHost& host);
  // Waits for a running compile to end; the calls it would still make to the pages are dropped.
  ~CompileRunner();
  CompileRunner(const CompileRunner&) = delete;
  CompileRunner& operator=(const CompileRunner&) = delete;

  // Starts compiling; an error when a compile is already running or the compiler's archive
  // cannot be opened. The project must have passed CheckErrors just before.
  Status Start();
  bool Running() const { return m_running; }
  // Blocks until the worker has ended (its end notice may still be waiting on the UI thread).
  void Join();

 private:
  void Finish(const Status& outcome, const std::string& made, const std::string& output);

  CompilerHost& m_host;
  bool m_running = false;
  std::thread m_worker;
  // Shared with the tasks posted to the UI thread; reset when the runner goes.
  std::shared_ptr<CompileRunner*> m_self;
};

}  // namespace quillet::compiler_objects
