// Fuzzes the trailer search and check: FindContainer over a file holding the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/archive/container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    std::string p = "/tmp/quillet-container-fuzz-" + std::to_string(::getpid());
    return p;
  }();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  auto found = quillet::archive::FindContainer(path);
  if (!found) std::abort();  // a readable file always gives an offset, -1 or -2
  int64_t p = *found;
  if (p < -2 || (p >= 0 && (p < 4064 || static_cast<uint64_t>(p) + 32 >= size))) std::abort();
  return 0;
}
