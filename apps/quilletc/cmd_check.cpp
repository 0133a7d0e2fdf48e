// quilletc check: runs the compile's check and prints its result code with its text, then every
// problem the project has, each with the window's label of its setting and the setting's key.
#include <cstdio>
#include <string>
#include <string_view>

#include "apps/quilletc/commands.h"
#include "apps/quilletc/project_cli.h"
#include "core/compiler/check_list.h"
#include "core/compiler/check_messages.h"
#include "core/compiler/project_checks.h"
#include "gtk/picture/icon_picture.h"

namespace quillet::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: quilletc check PROJECT.qlb\n"
    "Runs the checks a project must pass before it is compiled and prints the result code and its\n"
    "text; then lists every problem of the project at once, one a line: the code, where the compiler\n"
    "window shows the setting and the setting's key, the reason and the path concerned. The list\n"
    "also holds every file name the book cannot carry and every link of the book folder's pages that\n"
    "leads to no file of the book. Exits with 0 when the project passes the compile's check (broken\n"
    "links alone do not stop a compile), 1 otherwise. The check changes nothing.\n";

}  // namespace

// The exit code comes from CheckErrors alone, while the list printed below it comes from a
// separate CheckAll pass. A listed problem therefore does not by itself make the command fail.
int cmd_check(const Args& args) {
  auto parsed = parse_args(args, {}, kUsage);
  if (!parsed) return kExitUsage;
  // The comma expression prints first and then yields kExitOk. The length is passed with %.*s
  // because a string_view need not end in a null character.
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;
  if (parsed->positional.size() != 1) return usage_error(kUsage);

  auto cli = open_cli_project(parsed->positional[0]);
  if (!cli) return fail(cli.error());
  const picture::PixbufIconReader icons;
  const compiler::CheckOutcome outcome = compiler::CheckErrors((*cli)->project->Snapshot(), icons);
  std::printf("%d %s\n", outcome.code,
              terminal_text(compiler::CompileErrorText(outcome.code, outcome.error_notes)).c_str());
  for (const compiler::CheckProblem& problem : compiler::CheckAll((*cli)->project->Snapshot(), icons)) {
    std::string where = compiler::FieldPlace(problem.field);
    // Place and key are joined in steps, so a problem with neither prints no stray colon. A place
    // P with key K gives "P [K]: ", and a place without a key gives "P: ".
    if (!problem.field.key.empty()) where += " [" + std::string(problem.field.key) + "]";
    if (!where.empty()) where += ": ";
    // The strings returned by terminal_text are temporaries that live until the end of this full
    // statement, so their c_str() pointers hold through the printf. Moving one to a const char*
    // variable beforehand would leave it dangling.
    std::printf("  %d %s%s%s%s\n", problem.code, where.c_str(), terminal_text(problem.reason).c_str(),
                problem.path.empty() ? "" : " ", terminal_text(problem.path).c_str());
  }
  return outcome.code == compiler::kCheckOk ? kExitOk : kExitFailure;
}

}  // namespace quillet::cli
