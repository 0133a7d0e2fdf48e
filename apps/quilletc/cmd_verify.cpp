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
  if (!found) return fail(found.error());
  if (*found == archive::kNoContainer) {
    std::fprintf(stderr, "This is an eBook Quillet Stub file.\n");
    return kExitFailure;
  }
  if (*found == archive::kDamagedContainer) {
    std::fprintf(stderr, "Exe file is corrupt!\n");
    return kExitFailure;
  }
  std::printf("%lld\n", static_cast<long long>(*found));
  return kExitOk;
}

}  // namespace quillet::cli
