// Two-byte directory codes that prefix every file-list line.
#pragma once

#include <string>
#include <string_view>

namespace quillet::archive {

// Index 0 to 28671 to its two bytes (32 + n / 128, 32 + n % 128).
std::string IndexToCode(int index);
// The first two bytes of `code` back to the index; -1 when `code` is shorter than two bytes.
int CodeToIndex(std::string_view code);

}  // namespace quillet::archive
