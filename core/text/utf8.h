// UTF-8 decoding and encoding of single code points, for the text rules that work per letter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::text {

// One step of decoding: the code point and how many bytes it took.
struct Utf8Step {
  char32_t code_point;  // kInvalidUtf8 when the bytes at the position are not well-formed UTF-8
  size_t length;        // at least 1
};

inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;

// Decodes the code point starting at text[pos] (pos < text.size()). Well-formed means the
// Unicode definition: no overlong forms, no surrogates, nothing above U+10FFFF. A byte that does
// not start a well-formed sequence is one invalid step of length 1, so a caller that copies
// invalid bytes as they are keeps the text byte for byte.
Utf8Step decode_utf8(std::string_view text, size_t pos);

// Appends the UTF-8 form of a code point (c <= U+10FFFF, not a surrogate).
void append_utf8(char32_t c, std::string& out);

}  // namespace quillet::text
