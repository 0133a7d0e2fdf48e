/*
 * Turns a directory index into its two-byte prefix and back, as base-128 digits shifted by 32.
 */
#include "core/archive/dir_code.h"

#include "core/archive/format.h"

namespace quillet::archive {

std::string IndexToCode(int index) {
  std::string code(2, ' ');
  code[0] = static_cast<char>(format::kDirCodeBase + index / format::kDirCodeRadix);
  code[1] = static_cast<char>(format::kDirCodeBase + index % format::kDirCodeRadix);
  return code;
}

int CodeToIndex(std::string_view code) {
  if (code.size() < format::kDirCodeSize) return -1;
  // First bytes above 127 would turn negative through a signed char; index 28671 has first byte
  // 255.
  int c1 = static_cast<unsigned char>(code[0]);
  int c2 = static_cast<unsigned char>(code[1]);
  return (c1 - format::kDirCodeBase) * format::kDirCodeRadix + (c2 - format::kDirCodeBase);
}

}  // namespace quillet::archive
