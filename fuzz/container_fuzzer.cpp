// Fuzzes the trailer search and check: FindContainer over a file holding the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/archive/container.h"
#include "core/archive/crc.h"
#include "core/archive/format.h"
#include "fuzz/fuzz_file.h"

// The rule stated directly: the first P >= 4064 with both markers and a byte behind the trailer,
// and the check over everything else: its offset, -1 when there is none, -2 when it is damaged.
static int64_t reference(const uint8_t* data, size_t size) {
  static constexpr char kMarker[] = "~CONTREGION~";
  for (size_t p = 4064; p + 32 < size; ++p) {
    if (std::memcmp(data + p, kMarker, 12) != 0 || std::memcmp(data + p + 20, kMarker, 12) != 0) continue;
    uint32_t reg = quillet::format::kCrcStartValue;
    quillet::archive::UpdateCrc(reg, {reinterpret_cast<const std::byte*>(data), p});
    quillet::archive::UpdateCrc(reg, {reinterpret_cast<const std::byte*>(data) + p + 32, size - p - 32});
    uint32_t covered, check;
    std::memcpy(&covered, data + p + 12, 4);  // little-endian host
    std::memcpy(&check, data + p + 16, 4);
    return covered == size - 32 && check == ~reg ? static_cast<int64_t>(p) : -2;
  }
  return -1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = quillet::fuzz::write_input("container", data, size);
  if (path.empty()) return 0;
  auto found = quillet::archive::FindContainer(path);
  if (!found) std::abort();  // a readable file always gives an outcome
  int64_t outcome = -1;
  if (found->state == quillet::archive::ContainerState::Damaged) outcome = -2;
  if (found->state == quillet::archive::ContainerState::Sound) outcome = static_cast<int64_t>(found->trailer_offset);
  if (outcome != reference(data, size)) std::abort();
  return 0;
}
