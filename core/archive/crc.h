// CRC-32 register (reflected, polynomial 0xEDB88320) as the container check uses it.
#pragma once

#include <cstdint>

#include "core/base/endian.h"

namespace quillet::archive {

// Feeds bytes into the register; the stored check value is the complement of the final register.
void UpdateCrc(uint32_t& reg, ByteView bytes);

}  // namespace quillet::archive
