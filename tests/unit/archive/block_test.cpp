#include "core/archive/block.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::archive {
namespace {

Bytes bytes_of(const std::string& text) {
  ByteView view = as_bytes(text);
  return Bytes(view.begin(), view.end());
}

TEST(BlockTest, EncoderChoosesTheMethodAndEveryBlockReadsBack) {
  std::string noise;
  for (uint32_t x = 1, i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  struct Case {
    const char* name;
    std::string input;
    size_t max_deflated_input;
    format::BlockMethod method;
  };
  const Case cases[] = {
      {"EmptyIsStored", "", kMaxBlockOutput, format::BlockMethod::Stored},
      {"IncompressibleIsStored", noise, kMaxBlockOutput, format::BlockMethod::Stored},
      {"TextIsDeflated", std::string(5000, 'a'), kMaxBlockOutput, format::BlockMethod::Deflate},
      // Readers refuse to inflate beyond their limit, so bigger inputs must be stored to read back.
      {"AboveTheInflateLimitIsStored", std::string(5000, 'a'), 4999, format::BlockMethod::Stored},
  };
  BlockDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockEncoder encoder(kBookDeflateLevel, c.max_deflated_input);
    Bytes block;
    encoder.WriteBlock(as_bytes(c.input), block);
    ASSERT_GE(block.size(), format::kBlockHeadSize);
    BlockHead head = ParseBlockHead(block);
    EXPECT_EQ(static_cast<format::BlockMethod>(head.flags), c.method);
    EXPECT_EQ(head.length, block.size() - format::kBlockHeadSize);
    Bytes back;
    auto used = ReadBlock(block, back, decoder);
    ASSERT_TRUE(used) << used.error().describe();
    EXPECT_EQ(*used, block.size());
    EXPECT_EQ(back, bytes_of(c.input));
  }
}

}  // namespace
}  // namespace quillet::archive
