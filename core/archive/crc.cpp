#include "core/archive/crc.h"

#include <libdeflate.h>

namespace quillet::archive {

void UpdateCrc(uint32_t& reg, ByteView bytes) {
  // libdeflate keeps the register complemented between calls.
  reg = ~libdeflate_crc32(~reg, bytes.data(), bytes.size());
}

}  // namespace quillet::archive
