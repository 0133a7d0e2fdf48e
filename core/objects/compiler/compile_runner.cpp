// CompileRunner: the compile on a worker thread, its notices on the UI thread.
#include "core/objects/compiler/compile_runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/compiler/compile.h"
#include "core/compiler/compiler_archive.h"
#include "core/scripting/script_text.h"

namespace quillet::compiler_objects {
namespace {

using Weak = std::weak_ptr<CompileRunner*>;

// Forwards each step to the control-bar page through the UI thread.
compiler::CompileProgress posted_progress(CompilerHost& host, Weak self) {
  // The outer function is called by the compile on the worker thread and only posts; the inner one
  // runs later on the UI thread, where a step that arrives after the runner is gone is dropped.
  return [&host, self = std::move(self)](int percent) {
    host.PostToUiThread([host = &host, self, percent] {
      if (self.expired()) return;
      host->CallPageScript(project::PagePane::ControlBar, "OnCompileProgress(" + std::to_string(percent) + ");");
    });
  };
}

// What a compile made, for the bar beside the project's name: the book's size and the compile's time.
std::string made_text(const std::string& output, double seconds) {
  std::error_code error;
  // The error_code form doesn't throw; if the size can't be read, the text gives the time alone. A
  // book of 12,345,678 bytes made in 3.21 seconds reads "Made: 12.3 MB, 3.2 s".
  const auto bytes = std::filesystem::file_size(output, error);
  char figures[64];
  if (error) std::snprintf(figures, sizeof figures, "%.1f s", seconds);
  else
    std::snprintf(figures, sizeof figures, "%.1f MB, %.1f s", static_cast<double>(bytes) / 1e6, seconds);
  return std::string("Made: ") + figures;
}

}  // namespace

// m_self owns only a small pointer cell, not the runner. Posted calls hold it weakly and so can
// tell whether the runner still exists.
CompileRunner::CompileRunner(CompilerHost& host) : m_host(host), m_self(std::make_shared<CompileRunner*>(this)) {}

CompileRunner::~CompileRunner() {
  // The order matters: dropping m_self first makes notices still in the queue do nothing, and Join
  // then waits for the compile to end, since the worker uses m_host and a joinable std::thread
  // must not be destroyed.
  m_self.reset();
  Join();
}

void CompileRunner::Join() {
  if (m_worker.joinable()) m_worker.join();
}

Status CompileRunner::Start() {
  if (m_running) return make_error(ErrorCode::Unsupported, "A compile is already running.");
  Join();
  // Opened before m_running is set, so a failure here leaves the runner free to start again.
  auto archive = compiler::CompilerArchive::Open(m_host.ProgramPath());
  if (!archive) return archive.error();
  m_running = true;
  Weak self = m_self;
  // The snapshot is taken here, on the calling thread, so the worker compiles that copy and not
  // the open project.
  m_worker = std::thread([this, self, snapshot = m_host.OpenProject().Snapshot(),
                          archive = std::make_shared<compiler::CompilerArchive>(std::move(*archive))]() mutable {
    const auto started = std::chrono::steady_clock::now();
    auto compiled = compiler::Compile(snapshot, *archive, m_host.Icons(), posted_progress(m_host, self));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    Status outcome = compiled ? Status() : Status(compiled.error());
    std::string made = compiled ? made_text(compiled->output, took.count()) : std::string();
    std::string output = compiled ? compiled->output : std::string();
    // Finish has to run off the worker because it joins that thread, and a thread can't join
    // itself.
    m_host.PostToUiThread([self, outcome = std::move(outcome), made = std::move(made), output = std::move(output)] {
      if (auto runner = self.lock()) (*runner)->Finish(outcome, made, output);
    });
  });
  return {};
}

void CompileRunner::Finish(const Status& outcome, const std::string& made, const std::string& output) {
  Join();
  // Cleared before the page is told, so a script that starts the next compile from onCompileEnd
  // isn't refused.
  m_running = false;
  // An empty first argument tells the page that the compile succeeded; after a failure the other
  // two are empty instead.
  const std::string text = outcome ? std::string() : outcome.error().describe();
  m_host.CallPageScript(project::PagePane::ControlBar, "onCompileEnd(" + scripting::ScriptStringLiteral(text) + ", " +
                                                           scripting::ScriptStringLiteral(made) + ", " +
                                                           scripting::ScriptStringLiteral(output) + ");");
  m_host.OpenProject().NotifyOutFileChange();
}

}  // namespace quillet::compiler_objects
