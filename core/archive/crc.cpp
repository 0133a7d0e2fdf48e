#include "core/archive/crc.h"

#include <libdeflate.h>
#include <zlib.h>

namespace quillet::archive {

void UpdateCrc(uint32_t& reg, ByteView bytes) {
  // libdeflate keeps the register complemented between calls.
  reg = ~libdeflate_crc32(~reg, bytes.data(), bytes.size());
}

uint32_t JoinCrc(uint32_t reg_a, uint32_t reg_b, uint64_t length_b) {
  return ~static_cast<uint32_t>(crc32_combine(~reg_a, ~reg_b, static_cast<z_off_t>(length_b)));
}

}  // namespace quillet::archive
