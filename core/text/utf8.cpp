// UTF-8 decoding and encoding of single code points.
#include "core/text/utf8.h"

#include <cstdint>

namespace quillet::text {
namespace {

// Converts between UTF-8 bytes and single code points, one per call and without state. decode_utf8
// takes the sequence length and the allowed range of the second byte from the lead byte, then
// gathers six bits from each following byte; append_utf8 does the reverse, choosing the length by
// the size of the value.
bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

Utf8Step decode_utf8(std::string_view text, size_t pos) {
  const auto byte_at = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte_at(pos);
  if (lead < 0x80) return {lead, 1};
  // Failures take one byte whatever length the lead announced: in E2 82 41, E2 and 82 are each an
  // invalid step, and 41 still decodes as "A".
  const Utf8Step invalid{kInvalidUtf8, 1};
  size_t length;
  char32_t c;
  uint8_t second_min = 0x80;
  uint8_t second_max = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) second_min = 0xA0;  // overlong below U+0800
    if (lead == 0xED) second_max = 0x9F;  // surrogates U+D800..U+DFFF
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) second_min = 0x90;  // overlong below U+10000
    if (lead == 0xF4) second_max = 0x8F;  // above U+10FFFF
  } else {
    return invalid;
  }
  // Must come before any read past the lead, so that a sequence cut off by the end of the text is
  // invalid.
  if (text.size() - pos < length) return invalid;
  const uint8_t second = byte_at(pos + 1);
  if (second < second_min || second > second_max) return invalid;
  c = (c << 6) | (second & 0x3F);
  for (size_t i = 2; i < length; ++i) {
    const uint8_t next = byte_at(pos + i);
    if (!is_continuation(next)) return invalid;
    c = (c << 6) | (next & 0x3F);
  }
  return {c, length};
}

void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace quillet::text
