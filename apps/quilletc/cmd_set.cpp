// quilletc set: changes settings of an existing project file and keeps the rest as it is.
#include <cstdio>

#include "apps/quilletc/commands.h"
#include "apps/quilletc/project_cli.h"

namespace quillet::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: quilletc set PROJECT.qlb Section-Key=Value ...\n"
    "Sets each parameter of an existing project in order (an empty value removes it) and saves\n"
    "the project in place. The book identifier and every other setting stay as they are; a new\n"
    "Common-EbookName also names the output after the book while the output still follows the\n"
    "name. Relative folder and file paths are taken relative to the project file's folder.\n";

}  // namespace

int cmd_set(const Args& args) {
  auto parsed = parse_args(args, {}, kUsage);
  if (!parsed) return kExitUsage;
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;
  // At least two arguments are needed, the project and one assignment; a call without any change
  // is wrong usage and does not save the file again.
  if (parsed->positional.size() < 2) return usage_error(kUsage);

  std::vector<Assignment> assignments;
  // Index 0 is the project, so assignments start at 1. All of them are parsed before the project
  // is opened: with one good and one malformed assignment, neither is applied.
  for (size_t i = 1; i < parsed->positional.size(); ++i) {
    auto a = parse_assignment(parsed->positional[i]);
    if (!a) {
      std::fprintf(stderr, "quilletc: set takes Section-Key=Value, not \"%s\"\n", parsed->positional[i].c_str());
      return usage_error(kUsage);
    }
    assignments.push_back(*a);
  }
  const std::string path = absolute_path(parsed->positional[0]);
  auto cli = open_cli_project(path);
  if (!cli) return fail(cli.error());
  // The assignments change the project in memory, and the file is written by the SaveProject that
  // follows. If a parameter is named twice, the later value is set last.
  apply_assignments(*(*cli)->project, assignments);
  if (auto saved = (*cli)->project->SaveProject(path); !saved) return fail(saved.error());
  std::printf("%s\n", path.c_str());
  return kExitOk;
}

}  // namespace quillet::cli
