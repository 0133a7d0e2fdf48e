/*
 * Checks the block codec as a round trip: BlockEncoder writes a head and a payload, ParseBlockHead
 * shows which method was chosen, and ReadBlock must give the input back. Encoder and readers have
 * to agree on their limits, because a block that inflates past the reader's bound is refused. The
 * tests therefore use inputs right at those limits and just beyond them.
 */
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
  // The generator wraps modulo 2^32 and yields the same 4096 bytes on every run. Just the top byte
  // of x is kept, since the low bits of such a generator repeat in short cycles and could be
  // deflated.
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
    // The stored length counts the payload alone, while ReadBlock reports head and payload
    // together as used.
    EXPECT_EQ(head.length, block.size() - format::kBlockHeadSize);
    Bytes back;
    auto used = ReadBlock(block, back, decoder);
    ASSERT_TRUE(used) << used.error().describe();
    EXPECT_EQ(*used, block.size());
    EXPECT_EQ(back, bytes_of(c.input));
  }
}

TEST(BlockTest, PlausibleOutputGrowsWithTheArchive) {
  EXPECT_EQ(PlausibleBlockOutput(0), kMinBlockOutputBound);
  EXPECT_EQ(PlausibleBlockOutput(kMinBlockOutputBound / kMaxInflateRatio), kMinBlockOutputBound);
  EXPECT_EQ(PlausibleBlockOutput(size_t{2} << 20), size_t{2} << 20 << 5);
  EXPECT_EQ(PlausibleBlockOutput(kMaxBlockOutput), kMaxBlockOutput);
  // Multiplying this size by the ratio would overflow 64 bits, yet the answer must still be the
  // cap.
  EXPECT_EQ(PlausibleBlockOutput(UINT64_MAX), kMaxBlockOutput);
}

// Every block the encoder writes reads back under the readers' bound for the smallest archive
// that can hold it: a large block that deflates further than kMaxInflateRatio is stored.
TEST(BlockTest, EncoderKeepsLargeBlocksWithinThePlausibleRatio) {
  std::string varied;
  // x >> 20 leaves 12 bits, so the class numbers vary between 0 and 4095. That keeps the text from
  // shrinking as far as a run of zeros, though it is also longer than the floor.
  for (uint32_t x = 1; varied.size() < kMinBlockOutputBound + 4096;) {
    x = x * 1103515245u + 12345u;
    varied += "<p class=\"x" + std::to_string(x >> 20) + "\">word</p>\n";
  }
  const struct {
    const char* name;
    std::string input;
    format::BlockMethod method;
  } cases[] = {
      {"SmallZerosDeflated", std::string(kMinBlockOutputBound, '\0'), format::BlockMethod::Deflate},
      {"LargeZerosStored", std::string(kMinBlockOutputBound + 1, '\0'), format::BlockMethod::Stored},
      {"LargeTextDeflated", varied, format::BlockMethod::Deflate},
  };
  BlockEncoder encoder;
  BlockDecoder decoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes block;
    encoder.WriteBlock(as_bytes(c.input), block);
    EXPECT_EQ(static_cast<format::BlockMethod>(ParseBlockHead(block).flags), c.method);
    Bytes back;
    ASSERT_TRUE(ReadBlock(block, back, decoder, PlausibleBlockOutput(block.size())));
    EXPECT_EQ(back.size(), c.input.size());
  }
}

TEST(BlockTest, DecoderRefusesOutputBeyondItsLimit) {
  Bytes block;
  BlockEncoder().WriteBlock(as_bytes(std::string(100000, 'z')), block);
  BlockDecoder decoder;
  Bytes back;
  EXPECT_TRUE(ReadBlock(block, back, decoder, 100000));
  // The limit is inclusive: 100000 bytes pass at 100000 and fail one below. back still holds the
  // earlier output here, so finding it empty afterwards shows that a refused read clears it.
  auto refused = ReadBlock(block, back, decoder, 99999);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ErrorCode::Corrupt);
  EXPECT_TRUE(back.empty());
}

}  // namespace
}  // namespace quillet::archive
