// DeflatedZeros: a small raw deflate stream that inflates to many zero bytes, for tests of the
// limits readers put on decompression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillet::testing {

// A fixed-Huffman stream of one literal 0 followed by `matches` copies of length 258 at distance 1:
// it inflates to 1 + 258 * matches zero bytes from about 13 bits a match (stored deflate blocks
// cannot exceed 64 KiB, and an encoder would not make such a stream on purpose).
inline std::string DeflatedZeros(size_t matches) {
  std::vector<uint8_t> out;
  uint32_t bitbuf = 0;
  int bits = 0;
  auto put = [&](uint32_t v, int n) {
    bitbuf |= v << bits;
    bits += n;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(bitbuf));
      bitbuf >>= 8;
      bits -= 8;
    }
  };
  auto put_rev = [&](uint32_t code, int n) {  // Huffman codes go most significant bit first
    uint32_t r = 0;
    for (int i = 0; i < n; ++i) r |= ((code >> i) & 1) << (n - 1 - i);
    put(r, n);
  };
  put(1, 1);         // final block
  put(1, 2);         // fixed Huffman
  put_rev(0x30, 8);  // literal 0
  for (size_t i = 0; i < matches; ++i) {
    put_rev(0xC5, 8);  // length code 285 (258 bytes)
    put_rev(0, 5);     // distance code 0 (distance 1)
  }
  put_rev(0, 7);  // end of block
  put(0, 7);
  return std::string(out.begin(), out.end());
}

// The number of matches after which DeflatedZeros inflates to at least `bytes`.
inline size_t MatchesFor(size_t bytes) { return bytes / 258 + 1; }

}  // namespace quillet::testing
