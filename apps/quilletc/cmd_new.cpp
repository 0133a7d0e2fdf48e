// quilletc new: writes a fresh project file, from the defaults or from a template project.
#include <cstdio>
#include <filesystem>

#include "apps/quilletc/commands.h"
#include "apps/quilletc/project_cli.h"
#include "core/base/file.h"

namespace quillet::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: quilletc new PROJECT.qlb [--from TEMPLATE.qlb] [--set Section-Key=Value ...]\n"
    "Writes a new project: the default settings, or TEMPLATE's settings with a fresh book\n"
    "identifier, the name \"Untitled eBook\" and an output path in the Output folder. Each --set\n"
    "then sets one parameter (an empty value removes it); a new Common-EbookName also names the\n"
    "output after the book unless --set names the output. Relative folder and file paths in a\n"
    "project are taken relative to the project file's folder. An existing PROJECT is kept.\n";

}  // namespace

int cmd_new(const Args& args) {
  auto parsed = parse_args(args, {"--from", "--set"}, kUsage);
  if (!parsed) return kExitUsage;
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;
  if (parsed->positional.size() != 1) return usage_error(kUsage);
  const std::string path = absolute_path(parsed->positional[0]);

  std::vector<Assignment> assignments;
  // All --set values are parsed before a project is made, so one malformed value stops the command
  // with nothing applied. Their order is kept for apply_assignments. Other options in the list,
  // here --from, are skipped.
  for (const auto& [name, value] : parsed->options) {
    if (name != "--set") continue;
    auto a = parse_assignment(value);
    if (!a) {
      std::fprintf(stderr, "quilletc: --set takes Section-Key=Value, not \"%s\"\n", value.c_str());
      return usage_error(kUsage);
    }
    assignments.push_back(*a);
  }
  // A folder of that name is refused as well as a file. The test stands ahead of making the
  // project, so a taken name fails early and SaveProject is not reached.
  if (base::FileExists(path) || base::DirectoryExists(path)) return fail(path + ": already exists");

  auto cli = make_cli_project();
  // Exactly one of the two branches creates the project: from the template when --from is given,
  // otherwise from the defaults. The template path is relative to the current folder, so --from
  // t.qlb run in /w reads /w/t.qlb.
  if (auto from = parsed->option("--from")) {
    if (!base::FileExists(*from)) return fail(*from + ": no such template project");
    if (auto made = cli->project->CreateProjectFrom(absolute_path(*from)); !made) return fail(made.error());
  } else if (auto made = cli->project->CreateProject(); !made) {
    return fail(made.error());
  }
  // Relative paths of the template keep naming the same folders from the new project's folder;
  // the --set values below are taken relative to the new project's folder.
  cli->project->RebasePaths(std::filesystem::path(path).parent_path().string());
  apply_assignments(*cli->project, assignments);
  // This is the step that writes PROJECT; each failure above returns before it. The path printed
  // afterwards is the absolute one.
  if (auto saved = cli->project->SaveProject(path); !saved) return fail(saved.error());
  std::printf("%s\n", path.c_str());
  return kExitOk;
}

}  // namespace quillet::cli
