#include "core/archive/crc.h"

#include <libdeflate.h>

namespace quillet::archive {

namespace {

// The CRC polynomial, reflected: bit 31 stands for x^0 and bit 0 for x^31.
constexpr uint32_t kPolynomial = 0xEDB88320u;
constexpr uint32_t kXToThe0 = 0x80000000u;
constexpr uint32_t kXToThe8 = kXToThe0 >> 8;

// a times b modulo the polynomial.
uint32_t multiply_mod_p(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t bit = kXToThe0; bit != 0 && a != 0; bit >>= 1) {
    if (a & bit) {
      product ^= b;
      a ^= bit;
    }
    b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}

// x to the power 8n modulo the polynomial: what n bytes of zeros do to a CRC.
uint32_t x_to_the_8n_mod_p(uint64_t n) {
  uint32_t result = kXToThe0;
  for (uint32_t square = kXToThe8; n != 0; n >>= 1, square = multiply_mod_p(square, square))
    if (n & 1) result = multiply_mod_p(square, result);
  return result;
}

}  // namespace

void UpdateCrc(uint32_t& reg, ByteView bytes) {
  // libdeflate keeps the register complemented between calls.
  reg = ~libdeflate_crc32(~reg, bytes.data(), bytes.size());
}

// A CRC is linear: the CRC of A then B is that of A moved on past |B| bytes of zeros, plus B's
// own. libdeflate has no function for it, and zlib's cannot be linked into the programs (the
// viewer's launcher needs nothing but the C library, and a package may not carry its own zlib).
uint32_t JoinCrc(uint32_t reg_a, uint32_t reg_b, uint64_t length_b) {
  const uint32_t crc_a = ~reg_a;
  const uint32_t crc_b = ~reg_b;
  return ~(multiply_mod_p(x_to_the_8n_mod_p(length_b), crc_a) ^ crc_b);
}

}  // namespace quillet::archive
