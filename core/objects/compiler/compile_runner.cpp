// CompileRunner: the compile on a worker thread, its notices on the UI thread.
#include "core/objects/compiler/compile_runner.h"

#include <string>

#include "core/compiler/compile.h"
#include "core/compiler/compiler_archive.h"
#include "core/scripting/script_text.h"

namespace quillet::compiler_objects {
namespace {

using Weak = std::weak_ptr<CompileRunner*>;

// Forwards each step to the control-bar page through the UI thread.
compiler::CompileProgress posted_progress(CompilerHost& host, Weak self) {
  return [&host, self = std::move(self)](int percent) {
    host.PostToUiThread([host = &host, self, percent] {
      if (self.expired()) return;
      host->CallPageScript(project::PagePane::ControlBar, "OnCompileProgress(" + std::to_string(percent) + ");");
    });
  };
}

}  // namespace

CompileRunner::CompileRunner(CompilerHost& host) : m_host(host), m_self(std::make_shared<CompileRunner*>(this)) {}

CompileRunner::~CompileRunner() {
  m_self.reset();
  Join();
}

void CompileRunner::Join() {
  if (m_worker.joinable()) m_worker.join();
}

Status CompileRunner::Start() {
  if (m_running) return make_error(ErrorCode::Unsupported, "A compile is already running.");
  Join();
  auto archive = compiler::CompilerArchive::Open(m_host.ProgramPath());
  if (!archive) return archive.error();
  m_running = true;
  Weak self = m_self;
  m_worker = std::thread([this, self, snapshot = m_host.OpenProject().Snapshot(),
                          archive = std::make_shared<compiler::CompilerArchive>(std::move(*archive))]() mutable {
    auto compiled = compiler::Compile(snapshot, *archive, posted_progress(m_host, self));
    Status outcome = compiled ? Status() : Status(compiled.error());
    m_host.PostToUiThread([self, outcome = std::move(outcome)] {
      if (auto runner = self.lock()) (*runner)->Finish(outcome);
    });
  });
  return {};
}

void CompileRunner::Finish(const Status& outcome) {
  Join();
  m_running = false;
  const std::string text = outcome ? std::string() : outcome.error().describe();
  m_host.CallPageScript(project::PagePane::ControlBar, "onCompileEnd(" + scripting::ScriptStringLiteral(text) + ");");
  m_host.OpenProject().NotifyOutFileChange();
}

}  // namespace quillet::compiler_objects
