// quilletc check: runs the project checks and prints the result code with its text.
#include <cstdio>

#include "apps/quilletc/commands.h"
#include "apps/quilletc/project_cli.h"
#include "core/compiler/check_messages.h"
#include "core/compiler/project_checks.h"

namespace quillet::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: quilletc check PROJECT.qlb\n"
    "Runs the checks a project must pass before it is compiled and prints the result code and its\n"
    "text; exits with 0 when the project passes, 1 otherwise. The check changes nothing.\n";

}  // namespace

int cmd_check(const Args& args) {
  auto parsed = parse_args(args, {}, kUsage);
  if (!parsed) return kExitUsage;
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;
  if (parsed->positional.size() != 1) return usage_error(kUsage);

  auto cli = open_cli_project(parsed->positional[0]);
  if (!cli) return fail(cli.error());
  const compiler::CheckOutcome outcome = compiler::CheckErrors((*cli)->project->Snapshot());
  std::printf("%d %s\n", outcome.code, compiler::CompileErrorText(outcome.code, outcome.error_notes).c_str());
  return outcome.code == compiler::kCheckOk ? kExitOk : kExitFailure;
}

}  // namespace quillet::cli
