// Simple case folding through the generated two-stage table.
#include "core/text/case_fold.h"

#include <cstdint>

#include "case_fold_table.inc"

namespace quillet::text {

// The high bits pick a block and the low bits a signed delta inside it; the limit test keeps the
// first lookup within its table.
char32_t fold_case(char32_t c) {
  if (c >= kCaseFoldBlockLimit) return c;
  const unsigned block = kCaseFoldBlockIndex[c >> kCaseFoldBlockBits];
  const int32_t delta = kCaseFoldDeltas[block][c & ((1u << kCaseFoldBlockBits) - 1)];
  return static_cast<char32_t>(static_cast<int32_t>(c) + delta);
}

const char* case_fold_unicode_version() { return kCaseFoldUnicodeVersion; }

}  // namespace quillet::text
