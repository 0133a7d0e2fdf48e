/*
 * Copies one entry of a book to stdout as raw bytes, with errors going to stderr, so the output
 * can be redirected to a file.
 */
#include <cstdio>

#include "apps/quilletc/commands.h"

namespace quillet::cli {

namespace {
constexpr std::string_view kUsage =
    "usage: quilletc cat BOOK PATH [--not-found PATH]\n"
    "Writes the entry PATH of BOOK (archive path, \"\\\" separators, any case) to stdout as the\n"
    "viewer reads it; with --not-found, a missing entry is replaced by that entry.\n";
}

int cmd_cat(const Args& args) {
  auto parsed = parse_args(args, {"--not-found"}, kUsage);
  if (!parsed) return kExitUsage;
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;
  if (parsed->positional.size() != 2) return usage_error(kUsage);
  auto book = open_book(parsed->positional[0]);
  if (!book) return kExitFailure;
  const std::string& path = parsed->positional[1];
  // Must be set before Extract, which is where the replacement takes effect.
  if (auto not_found = parsed->option("--not-found")) book->SetNotFoundPath(*not_found);
  auto data = book->Extract(path);
  if (!data) return fail(data.error());
  // Empty data alone does not tell an empty entry from a missing one, so the lookup decides: an
  // entry of zero bytes succeeds and writes nothing.
  if (data->empty() && !book->FindEntry(path)) return fail("no entry \"" + path + "\" in " + parsed->positional[0]);
  // The flush brings out errors that buffering would hide until after the exit code is chosen,
  // such as a full disk.
  if (std::fwrite(data->data(), 1, data->size(), stdout) != data->size() || std::fflush(stdout) != 0)
    return fail("cannot write to stdout");
  return kExitOk;
}

}  // namespace quillet::cli
