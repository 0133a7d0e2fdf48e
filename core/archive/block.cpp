/*
 * Turns byte buffers into blocks of a six-byte head and a payload, and back again. Writing
 * deflates into a scratch buffer and then chooses between that result and the raw input, while
 * reading checks the head against the available bytes before inflating into a growing buffer. Both
 * sides share the same size bounds, so the writer stores a block that a reader would refuse as
 * implausible.
 */
#include "core/archive/block.h"

#include <libdeflate.h>

#include <algorithm>
#include <new>

namespace quillet::archive {

BlockEncoder::BlockEncoder(int level, size_t max_deflated_input)
    : m_compressor(libdeflate_alloc_compressor(level)), m_max_deflated_input(max_deflated_input) {
  if (!m_compressor) throw std::bad_alloc();
}

BlockEncoder::~BlockEncoder() { libdeflate_free_compressor(m_compressor); }

// Leaves the deflated bytes at the front of m_scratch, where WriteBlock picks them up; the next
// call overwrites them. The scratch buffer only grows, and sizing it to the library's bound
// guarantees that the output fits.
size_t BlockEncoder::DeflatedSize(ByteView input) {
  if (input.empty()) return 0;
  size_t bound = libdeflate_deflate_compress_bound(m_compressor, input.size());
  if (m_scratch.size() < bound) m_scratch.resize(bound);
  return libdeflate_deflate_compress(m_compressor, input.data(), input.size(), m_scratch.data(), m_scratch.size());
}

void BlockEncoder::WriteBlock(ByteView input, Bytes& out) {
  const bool deflate = !input.empty() && input.size() <= m_max_deflated_input;
  const size_t packed = deflate ? DeflatedSize(input) : 0;
  // An empty input deflates to a 2-byte stream, so it is stored; so is anything deflate enlarges,
  // and a large block that deflates further than readers believe (PlausibleBlockOutput).
  const bool implausible = input.size() > kMinBlockOutputBound && input.size() / kMaxInflateRatio > packed;
  // A tie keeps the deflated form. For the last condition, 20 MiB that deflate to 0.5 MiB are
  // stored, because 20 MiB / 32 is 640 KiB, more than the packed size.
  bool store = !deflate || packed == 0 || input.size() < packed || implausible;
  ByteView payload = store ? input : ByteView(m_scratch.data(), packed);
  auto method = store ? format::BlockMethod::Stored : format::BlockMethod::Deflate;
  append_le<uint32_t>(out, static_cast<uint32_t>(payload.size()));
  append_le<uint16_t>(out, static_cast<uint16_t>(method));
  append_bytes(out, payload);
}

// Comparing before multiplying keeps the product from overflowing. An archive of 100 KiB gets the
// 16 MiB floor, one of 1 MiB gets 32 MiB, and anything above 32 MiB gets the full 1 GiB.
size_t PlausibleBlockOutput(uint64_t archive_size) {
  const uint64_t by_size =
      archive_size > kMaxBlockOutput / kMaxInflateRatio ? kMaxBlockOutput : archive_size * kMaxInflateRatio;
  return static_cast<size_t>(std::clamp<uint64_t>(by_size, kMinBlockOutputBound, kMaxBlockOutput));
}

BlockDecoder::BlockDecoder() : m_decompressor(libdeflate_alloc_decompressor()) {
  if (!m_decompressor) throw std::bad_alloc();
}

BlockDecoder::~BlockDecoder() { libdeflate_free_decompressor(m_decompressor); }

Status BlockDecoder::DecodePayload(uint16_t flags, ByteView payload, Bytes& out, size_t max_output) {
  out.clear();
  if (payload.empty()) return {};
  switch (static_cast<format::BlockMethod>(flags & format::kBlockMethodMask)) {
    // Stored bytes are copied without regard to max_output, as they cannot grow beyond the payload
    // already in memory.
    case format::BlockMethod::Stored: out.assign(payload.begin(), payload.end()); return {};
    case format::BlockMethod::Deflate: break;
    default: return {};
  }
  // Deflate expands at most 1032:1; a stream claiming more is damaged.
  size_t limit = std::min(max_output, payload.size() * 1032 + 1024);
  // Starts with a guess and doubles it on demand. A 1000-byte payload under the default limit
  // starts at 4096 bytes and can grow to 1,033,024.
  size_t capacity = std::min(limit, std::max<size_t>(payload.size() * 4, 4096));
  for (;;) {
    out.resize(capacity);
    size_t produced = 0;
    auto rc = libdeflate_deflate_decompress(m_decompressor, payload.data(), payload.size(), out.data(), out.size(),
                                            &produced);
    if (rc == LIBDEFLATE_SUCCESS) {
      out.resize(produced);
      return {};
    }
    if (rc != LIBDEFLATE_INSUFFICIENT_SPACE) {
      Bytes().swap(out);
      return make_error(ErrorCode::Corrupt, "damaged compressed block");
    }
    // Reached only after a try with the full limit, so output of exactly that size is still
    // accepted.
    if (capacity >= limit) {
      Bytes().swap(out);
      return make_error(ErrorCode::Corrupt, "damaged compressed block: it inflates to more than the " +
                                                std::to_string(limit) + " bytes the archive can plausibly hold");
    }
    // Each try inflates from the start: free the last buffer before taking a larger one.
    Bytes().swap(out);
    capacity = std::min(limit, capacity * 2);
  }
}

// The caller must supply at least six bytes, as ReadBlock does. The read order mirrors WriteBlock:
// length, then method.
BlockHead ParseBlockHead(ByteView head) {
  ByteCursor cursor(head);
  BlockHead h;
  h.length = cursor.read<uint32_t>();
  h.flags = cursor.read<uint16_t>();
  return h;
}

Result<size_t> ReadBlock(ByteView in, Bytes& out, BlockDecoder& decoder, size_t limit) {
  out.clear();
  if (in.size() < format::kBlockHeadSize) return make_error(ErrorCode::Corrupt, "block head runs past the end");
  BlockHead head = ParseBlockHead(in.first(format::kBlockHeadSize));
  // Subtracting is sound because the head's size was checked above, and it avoids a sum that could
  // wrap.
  if (in.size() - format::kBlockHeadSize < head.length)
    return make_error(ErrorCode::Corrupt, "block payload runs past the end");
  QUILLET_TRY(decoder.DecodePayload(head.flags, in.subspan(format::kBlockHeadSize, head.length), out, limit));
  // Lets a caller step to the next block: a payload of 100 bytes returns 106.
  return format::kBlockHeadSize + head.length;
}

void WriteBlock(ByteView input, Bytes& out) {
  BlockEncoder encoder;
  encoder.WriteBlock(input, out);
}

}  // namespace quillet::archive
