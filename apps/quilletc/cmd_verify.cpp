/*
 * Checks a book's container through FindContainer and turns the state it finds into output and an
 * exit code. Only a sound container puts anything on stdout apart from the help text, namely the
 * trailer's offset, so a script can read that number directly.
 */
#include <cstdio>

#include "apps/quilletc/commands.h"
#include "core/archive/container.h"

namespace quillet::cli {

namespace {
constexpr std::string_view kUsage =
    "usage: quilletc verify BOOK\n"
    "Checks the container trailer of BOOK and prints its offset (exit 0); otherwise prints why the\n"
    "file is no sound book (exit 1).\n";
}

int cmd_verify(const Args& args) {
  auto parsed = parse_args(args, {}, kUsage);
  if (!parsed) return kExitUsage;
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;
  if (parsed->positional.size() != 1) return usage_error(kUsage);
  auto found = archive::FindContainer(parsed->positional[0]);
  // An error here means the check itself could not be carried out. A file that was examined but
  // has no container, or a damaged one, comes back as a state and is handled in the switch.
  if (!found) return fail(found.error());
  switch (found->state) {
    case archive::ContainerState::None:
      std::fprintf(stderr, "This is an eBook Quillet Stub file.\n");
      return kExitFailure;
    case archive::ContainerState::Damaged: std::fprintf(stderr, "Exe file is corrupt!\n"); return kExitFailure;
    // Sound is the one state that leaves the switch and goes on to print the offset.
    case archive::ContainerState::Sound: break;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(found->trailer_offset));
  return kExitOk;
}

}  // namespace quillet::cli
