// Block encoding shared by the archive and the search index: length, method, payload.
#pragma once

#include <cstddef>
#include <memory>

#include "core/archive/format.h"
#include "core/base/endian.h"
#include "core/base/result.h"

struct libdeflate_compressor;
struct libdeflate_decompressor;

namespace quillet::archive {

// The deflate level of every block of a book: lists, entries and the search index with its own
// blocks. Measured on a documentation tree (531 pages, 72 MB): level 8 brings the archive to
// about 18.4 % of the input at about twice the CPU time of level 6, well inside the time budget;
// level 7 and below leave it above 18.5 %.
inline constexpr int kBookDeflateLevel = 8;

// Largest payload a reader will inflate one block into; bigger output is refused as damage.
inline constexpr size_t kMaxBlockOutput = size_t{1} << 30;

// What a block can plausibly inflate to. Pages, lists and index blocks of real books inflate to 2
// to 15 times their deflated size, and one block never holds more than the book's whole content;
// a block that claims far more is a decompression bomb. So a reader refuses to inflate a block of
// an archive of N bytes beyond max(kMinBlockOutputBound, kMaxInflateRatio * N) (and beyond
// kMaxBlockOutput), and the writer guarantees its own blocks pass: it stores a block larger than
// kMinBlockOutputBound that would deflate more than kMaxInflateRatio to 1.
inline constexpr uint64_t kMaxInflateRatio = 32;
inline constexpr size_t kMinBlockOutputBound = size_t{16} << 20;

// The most one block of an archive of `archive_size` bytes may inflate to (see above).
size_t PlausibleBlockOutput(uint64_t archive_size);

// Compresses whole buffers into blocks. One per thread; reuses its scratch buffer.
class BlockEncoder {
 public:
  // Inputs longer than `max_deflated_input` are stored: readers refuse to inflate a block into more
  // than kMaxBlockOutput bytes, while stored blocks of any size read back. So is an input longer
  // than kMinBlockOutputBound that deflates more than kMaxInflateRatio to 1.
  explicit BlockEncoder(int level = kBookDeflateLevel, size_t max_deflated_input = kMaxBlockOutput);
  ~BlockEncoder();
  BlockEncoder(const BlockEncoder&) = delete;
  BlockEncoder& operator=(const BlockEncoder&) = delete;

  // Appends one block holding `input` to `out`: deflated when that is not longer, else stored.
  void WriteBlock(ByteView input, Bytes& out);
  // The length `input` deflates to at this encoder's level (0 when it cannot be deflated).
  size_t DeflatedSize(ByteView input);

 private:
  libdeflate_compressor* m_compressor;
  size_t m_max_deflated_input;
  Bytes m_scratch;
};

// Inflates raw deflate streams. Reuse one for many blocks.
class BlockDecoder {
 public:
  BlockDecoder();
  ~BlockDecoder();
  BlockDecoder(const BlockDecoder&) = delete;
  BlockDecoder& operator=(const BlockDecoder&) = delete;

  // Decodes the payload of a block with the given flags into `out` (replaced). Unknown methods
  // give an empty result; a broken deflate stream, or one inflating beyond `limit`, is an error.
  Status DecodePayload(uint16_t flags, ByteView payload, Bytes& out, size_t limit = kMaxBlockOutput);

 private:
  libdeflate_decompressor* m_decompressor;
};

struct BlockHead {
  uint32_t length = 0;
  uint16_t flags = 0;
};

// Reads the 6-byte head at the cursor's position.
BlockHead ParseBlockHead(ByteView head);

// Decodes the block at the start of `in` into `out` (replaced) and returns the bytes it occupied.
// A head or payload that runs past the end of `in`, or an output beyond `limit`, is an error.
Result<size_t> ReadBlock(ByteView in, Bytes& out, BlockDecoder& decoder, size_t limit = kMaxBlockOutput);

// Convenience for one-off callers: a temporary encoder.
void WriteBlock(ByteView input, Bytes& out);

}  // namespace quillet::archive
