// quilletc contents: makes the contents page of a project's book folder and sets the project's left
// panel to show it.
#include <cstdio>

#include "apps/quilletc/commands.h"
#include "apps/quilletc/project_cli.h"
#include "core/compiler/contents_page.h"

namespace quillet::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: quilletc contents PROJECT.qlb [--headings]\n"
    "Writes a contents page for the project's book folder, contents/index.html inside it (the folder\n"
    "is made when missing): the folder tree with each page's title, and with --headings the page's\n"
    "headings (h2 and h3 that a link can reach), in the look of the project's template set, marking\n"
    "the page the reader has open. The project's left panel is then set to show it, and the project\n"
    "saved. Making it again replaces only a page it made; a page of the author's of that name is\n"
    "left alone and the command fails.\n";

}  // namespace

int cmd_contents(const Args& args) {
  Args rest;
  bool headings = false;
  // The flag is taken out before parse_args sees it, since that function knows only options that
  // take the next argument and would reject this one as unknown. It may stand before or after the
  // project path, and giving it twice changes nothing.
  for (const std::string& arg : args) {
    if (arg == "--headings") {
      headings = true;
    } else {
      rest.push_back(arg);
    }
  }
  auto parsed = parse_args(rest, {}, kUsage);
  if (!parsed) return kExitUsage;
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;
  if (parsed->positional.size() != 1) return usage_error(kUsage);

  // One absolute path serves both for opening and for saving, so the project goes back to the file
  // it came from.
  const std::string path = absolute_path(parsed->positional[0]);
  auto cli = open_cli_project(path);
  if (!cli) return fail(cli.error());
  project::Project& project = *(*cli)->project;
  auto made = compiler::MakeContentsPage(project.Snapshot(), headings);
  // Returning here comes before UseContentsPage and SaveProject, so the project file is not saved
  // when no page could be made.
  if (!made) return fail(made.error());
  compiler::UseContentsPage(project, *made);
  if (auto saved = project.SaveProject(path); !saved) return fail(saved.error());
  // The page's path is printed after the save has succeeded, so a path on stdout means that both
  // steps are done.
  std::printf("%s\n", terminal_text(made->page).c_str());
  return kExitOk;
}

}  // namespace quillet::cli
