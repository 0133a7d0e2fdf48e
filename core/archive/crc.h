// CRC-32 register (reflected, polynomial 0xEDB88320) as the container check uses it.
#pragma once

#include <cstdint>

#include "core/base/endian.h"

namespace quillet::archive {

// Feeds bytes into the register; the stored check value is the complement of the final register.
void UpdateCrc(uint32_t& reg, ByteView bytes);

// The register after bytes A and then B, from the register after A and the register after B
// alone (begun at the start value), B being `length_b` bytes long.
uint32_t JoinCrc(uint32_t reg_a, uint32_t reg_b, uint64_t length_b);

}  // namespace quillet::archive
