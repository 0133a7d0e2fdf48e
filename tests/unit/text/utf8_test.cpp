// UTF-8 steps: well-formed sequences, the ill-formed ones that must not decode, and encoding.
#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::text {
namespace {

TEST(Utf8Test, DecodesWellFormedSequencesOfEachLength) {
  struct Case {
    std::string bytes;
    char32_t code_point;
  } cases[] = {
      {"A", U'A'},
      {"\xC3\x89", U'É'},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000},
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const Case& c : cases) {
    const Utf8Step step = decode_utf8(c.bytes + "tail", 0);
    EXPECT_EQ(step.code_point, c.code_point) << c.bytes;
    EXPECT_EQ(step.length, c.bytes.size()) << c.bytes;
    std::string encoded;
    append_utf8(c.code_point, encoded);
    EXPECT_EQ(encoded, c.bytes);
  }
}

TEST(Utf8Test, IllFormedBytesAreOneInvalidStepEach) {
  const char* cases[] = {
      "\x80",              // lone continuation
      "\xBF",              // lone continuation
      "\xC0\xAF",          // overlong '/'
      "\xC1\xBF",          // overlong
      "\xE0\x9F\xBF",      // overlong below U+0800
      "\xED\xA0\x80",      // surrogate U+D800
      "\xF0\x8F\xBF\xBF",  // overlong below U+10000
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  // lead byte never used
      "\xFF",              // never used
      "\xC3",              // truncated at the end
      "\xE2\x82",          // truncated at the end
      "\xE2\x82z",         // broken by an ASCII letter
  };
  for (const char* bytes : cases) {
    const Utf8Step step = decode_utf8(bytes, 0);
    EXPECT_EQ(step.code_point, kInvalidUtf8) << bytes;
    EXPECT_EQ(step.length, 1u) << bytes;
  }
}

}  // namespace
}  // namespace quillet::text
