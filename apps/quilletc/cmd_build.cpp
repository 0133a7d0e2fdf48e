// quilletc build: checks a project and compiles it into a book program.
#include <unistd.h>

#include <cstdio>

#include "apps/quilletc/commands.h"
#include "apps/quilletc/project_cli.h"
#include "core/compiler/check_messages.h"
#include "core/compiler/compile.h"
#include "core/compiler/project_checks.h"
#include "gtk/picture/icon_picture.h"

namespace quillet::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: quilletc build PROJECT.qlb [--output FILE]\n"
    "Checks the project and compiles it into the book program named by Compiler-OutEXEFile, or by\n"
    "FILE for this build only (the project file is not changed). A project that fails a check is\n"
    "not compiled: the check's text is printed and the exit code is 1.\n";

// A bar that redraws itself on a terminal; one line per step otherwise.
class ProgressPrinter {
 public:
  ProgressPrinter() : m_tty(::isatty(STDERR_FILENO) == 1) {}
  // Ends the line that Report keeps redrawing, so that the next message starts on a line of its
  // own.
  ~ProgressPrinter() {
    if (m_tty && m_drawn) std::fputc('\n', stderr);
  }

  void Report(int percent) {
    if (!m_tty) {
      std::fprintf(stderr, "%d%%\n", percent);
      return;
    }
    constexpr int kWidth = 40;
    // Integer division rounds down: 55 percent gives 2200 / 100 = 22 marks, and the empty string
    // padded to 18 fills the rest. The string of marks must be at least kWidth long, since the
    // precision only cuts it. The carriage return and the fixed width make each drawing cover the
    // one before.
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\rcompiling [%.*s%*s] %3d%%", filled, "########################################",
                 kWidth - filled, "", percent);
    std::fflush(stderr);
    m_drawn = true;
  }

 private:
  bool m_tty;
  bool m_drawn = false;
};

}  // namespace

// The steps run from cheap to costly, and each failure returns before the compile starts:
// arguments, project, checks, then the compiler's own archive. Progress and messages go to stderr,
// so apart from the help text stdout carries only the path of the finished book, which a script
// can capture.
int cmd_build(const Args& args) {
  auto parsed = parse_args(args, {"--output"}, kUsage);
  if (!parsed) return kExitUsage;
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;
  if (parsed->positional.size() != 1) return usage_error(kUsage);

  auto cli = open_cli_project(parsed->positional[0]);
  if (!cli) return fail(cli.error());
  project::Project& project = *(*cli)->project;
  // Has to come before the snapshot is taken; otherwise the checks and the compile would still see
  // the output file that the project names.
  if (auto output = parsed->option("--output"))
    project.SetParamNoModify("Compiler", "OutEXEFile", absolute_path(*output));

  // One snapshot for the checks and the compile, so both see the same project.
  const project::ProjectSnapshot snapshot = project.Snapshot();
  // The same reader serves the checks and the compile, so both judge the project's icon alike.
  const picture::PixbufIconReader icons;
  const compiler::CheckOutcome outcome = compiler::CheckErrors(snapshot, icons);
  if (outcome.code != compiler::kCheckOk) {
    return fail("check " + std::to_string(outcome.code) + ": " +
                compiler::CompileErrorText(outcome.code, outcome.error_notes));
  }
  auto archive = compiler::CompilerArchive::OpenSelf();
  if (!archive) return fail("cannot read the compiler's own archive: " + archive.error().describe());
  // The lambda limits the printer's life to the compile. Its destructor has ended the progress
  // line by the time an error, the icon note or the output path is printed.
  Result<compiler::CompileReport> built = [&] {
    ProgressPrinter progress;
    return compiler::Compile(snapshot, *archive, icons, [&progress](int percent) { progress.Report(percent); });
  }();
  if (!built) return fail(built.error());
  // Only a note: the book has been built, so the command still succeeds.
  if (built->icon == compiler::IconOutcome::NoStubImage) {
    std::fprintf(stderr, "quilletc: the book keeps the viewer's own icon: the viewer carries no icon slot to fill\n");
  }
  std::printf("%s\n", built->output.c_str());
  return kExitOk;
}

}  // namespace quillet::cli
