/*
 * Lists a book's entries by walking the entry numbers from 0 upwards and writing each path as a
 * line on stdout.
 */
#include <cstdio>

#include "apps/quilletc/commands.h"

namespace quillet::cli {

namespace {
constexpr std::string_view kUsage =
    "usage: quilletc ls BOOK\n"
    "Prints the archive path of every entry of BOOK, one per line, in entry-number order.\n";
}

int cmd_ls(const Args& args) {
  auto parsed = parse_args(args, {}, kUsage);
  if (!parsed) return kExitUsage;
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;
  if (parsed->positional.size() != 1) return usage_error(kUsage);
  auto book = open_book(parsed->positional[0]);
  if (!book) return kExitFailure;
  for (uint32_t e = 0; e < book->EntryCount(); ++e) {
    std::string path = book->EntryPath(e);
    // The path is written by its length and not as a C string, so its bytes come out unchanged.
    std::fwrite(path.data(), 1, path.size(), stdout);
    std::fputc('\n', stdout);
  }
  // stdout may be buffered, so a failed write, for example on a full disk, may show up only when
  // it is flushed.
  return std::fflush(stdout) == 0 ? kExitOk : fail("cannot write to stdout");
}

}  // namespace quillet::cli
