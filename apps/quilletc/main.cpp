// quilletc: packs, verifies and reads eBook containers from the command line.
#include <cstdio>
#include <exception>
#include <string>

#include "apps/quilletc/commands.h"

namespace {

using quillet::cli::Command;

// One line per command.
// clang-format off
constexpr Command kCommands[] = {
    {"pack", "pack a folder into an eBook: pack DIR OUT [--stub FILE]", quillet::cli::cmd_pack},
    {"verify", "check the container of an eBook: verify BOOK", quillet::cli::cmd_verify},
    {"ls", "list the entries of an eBook: ls BOOK", quillet::cli::cmd_ls},
    {"cat", "write one entry to stdout: cat BOOK PATH [--not-found PATH]", quillet::cli::cmd_cat},
    {"search", "search the full-text index: search BOOK QUERY [--any] [--whole] [--all-pages] [--contents-area PREFIX] [--title-order] [--snippets]",
     quillet::cli::cmd_search},
    {"new", "write a new project: new PROJECT.qlb [--from TEMPLATE.qlb] [--set Section-Key=Value ...]",
     quillet::cli::cmd_new},
    {"set", "change settings of a project: set PROJECT.qlb Section-Key=Value ...", quillet::cli::cmd_set},
    {"build", "check and compile a project: build PROJECT.qlb [--output FILE]", quillet::cli::cmd_build},
    {"check", "check a project and print the result: check PROJECT.qlb", quillet::cli::cmd_check},
    {"contents", "make the contents page of a project's book: contents PROJECT.qlb [--headings]",
     quillet::cli::cmd_contents},
    {"check-links", "check that every link inside an eBook resolves: check-links BOOK", quillet::cli::cmd_check_links},
};
// clang-format on

void print_help(std::FILE* to) {
  // The caller picks the stream: stdout when help was asked for, stderr when it accompanies wrong
  // usage.
  std::fprintf(to, "usage: quilletc COMMAND [ARGS...]   (quilletc COMMAND --help for details)\n\ncommands:\n");
  // Names are padded to 11 columns, which is the length of "check-links"; a longer command name
  // would push its summary out of line unless the width grows too. Name and summary are string
  // views, so each is printed with its length.
  for (const Command& c : kCommands)
    std::fprintf(to, "  %-11.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                 static_cast<int>(c.summary.size()), c.summary.data());
}

}  // namespace

// Finds the command by its exact name in kCommands and returns that command's exit code as the
// program's own. A missing or unknown command counts as wrong usage and gives 2.
int main(int argc, char** argv) {
  if (argc < 2) {
    print_help(stderr);
    return quillet::cli::kExitUsage;
  }
  std::string name = argv[1];
  // These words are tested before the table, so a command named "help" could not be reached.
  if (name == "--help" || name == "-h" || name == "help") {
    print_help(stdout);
    return quillet::cli::kExitOk;
  }
  for (const Command& c : kCommands) {
    if (c.name != name) continue;
    // The command gets only what stands behind its name. argc is at least 2 here, so the range is
    // valid, and "quilletc ls" gives an empty list.
    quillet::cli::Args args(argv + 2, argv + argc);
    // Expected failures come back as exit codes. An exception derived from std::exception, such as
    // running out of memory, is turned into a message and exit code 1 here instead of ending the
    // program abnormally.
    try {
      return c.run(args);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quilletc: internal error: %s\n", e.what());
      return quillet::cli::kExitFailure;
    }
  }
  std::fprintf(stderr, "quilletc: unknown command \"%s\"\n", name.c_str());
  print_help(stderr);
  return quillet::cli::kExitUsage;
}
