#include "core/archive/entry_encoders.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::archive {
namespace {

// Text that the stronger levels pack tighter than the book's level: words drawn from a small
// vocabulary by a fixed generator, the way prose and source files repeat themselves.
std::string prose(size_t length) {
  static const char* const kWords[] = {"the ",   "index ", "page ",   "of ",      "a ",     "book ",
                                       "reads ", "every ", "folder ", "quietly ", "while ", "search "};
  std::string text;
  for (uint32_t x = 7; text.size() < length;) text += kWords[((x = x * 1103515245u + 12345u) >> 16) % 12];
  return text;
}

std::string noise(size_t length) {
  std::string text;
  for (uint32_t x = 1; text.size() < length;) text.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  return text;
}

Bytes encoded(BlockEncoder& encoder, const std::string& data) {
  Bytes block;
  encoder.WriteBlock(as_bytes(data), block);
  return block;
}

// Pages take the book's level; other files take the stronger level when the start of them
// deflates well, so a picture, or any file that begins packed, costs no more time than a page.
TEST(EntryEncodersTest, OtherFilesThatDeflateWellTakeTheStrongerLevel) {
  const std::string text = prose(200000);
  const std::string packed_first = noise(20000) + prose(200000);
  const struct {
    const char* name;
    int book_level;
    const std::string& data;
    bool page;
    int expected_level;
  } cases[] = {
      {"a page", 8, text, true, 8},
      {"a text file", 8, text, false, 10},
      {"a file that begins packed", 8, packed_first, false, 8},
      {"the strongest book level", 12, text, false, 12},
      {"the fastest book level", 1, text, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntryEncoders encoders(c.book_level);
    BlockEncoder expected(c.expected_level);
    const Bytes block = encoded(encoders.For(as_bytes(c.data), c.page), c.data);
    EXPECT_EQ(block, encoded(expected, c.data));
    // The levels really differ on this input, so the comparison above tells which was taken.
    for (int other : {c.book_level, FileLevel(c.book_level)}) {
      if (other == c.expected_level) continue;
      BlockEncoder other_encoder(other);
      EXPECT_NE(block, encoded(other_encoder, c.data)) << "level " << other;
    }
  }
}

}  // namespace
}  // namespace quillet::archive
