// The quilletc commands and the helpers they share. Each command gets the arguments behind its
// name and returns the exit code: 0 done, 1 failure (message on stderr), 2 wrong usage.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/container.h"
#include "core/archive/reader.h"
#include "core/base/result.h"

namespace quillet::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

using Args = std::vector<std::string>;

struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(const Args& args);
};

int cmd_pack(const Args& args);
int cmd_verify(const Args& args);
int cmd_ls(const Args& args);
int cmd_cat(const Args& args);
int cmd_search(const Args& args);
int cmd_new(const Args& args);
int cmd_set(const Args& args);
int cmd_build(const Args& args);
int cmd_check(const Args& args);
int cmd_check_links(const Args& args);
int cmd_contents(const Args& args);

// Positional arguments and "--name value" options of one command line.
struct ParsedArgs {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  bool help = false;
  std::optional<std::string> option(std::string_view name) const;
};

// Splits args; options listed in `with_value` take the next argument. An unknown option or a
// missing value prints the usage and gives nullopt.
std::optional<ParsedArgs> parse_args(const Args& args, const std::vector<std::string_view>& with_value,
                                     std::string_view usage);

// Text as a terminal may show it: control characters (C0, DEL, C1) and bytes that are not UTF-8,
// which only names unfit for a book hold, are written as \xNN per byte, so that a file name or a
// link cannot move the cursor or change the terminal's state; letters of any language stay.
std::string terminal_text(std::string_view text);

// Prints "quilletc: <message>" (as terminal_text) on stderr and returns kExitFailure.
int fail(const std::string& message);
int fail(const Error& error);
// Prints the usage on stderr and returns kExitUsage.
int usage_error(std::string_view usage);

// Verifies the container of a book (as `check` says) and opens its archive; prints the reason and
// gives nullptr when the file is no sound book.
std::unique_ptr<archive::ArchiveReader> open_book(const std::string& path,
                                                  archive::ContainerCheck check = archive::ContainerCheck::Whole);

// Folder of the running program.
std::string program_dir();

}  // namespace quillet::cli
