#include "core/archive/entry_encoders.h"

namespace quillet::archive {
namespace {

// The probe deflates this much of the start of a file at the fastest level, which takes some tens
// of microseconds; a file whose sample keeps more than half its size is taken as packed already.
constexpr size_t kProbeSize = size_t{16} << 10;
constexpr int kProbeLevel = 1;

}  // namespace

EntryEncoders::EntryEncoders(int book_level)
    : m_same_level(FileLevel(book_level) == book_level),
      m_pages(book_level),
      m_files(FileLevel(book_level)),
      m_probe(kProbeLevel) {}

BlockEncoder& EntryEncoders::For(ByteView data, bool page) {
  if (page || m_same_level) return m_pages;
  ByteView sample = data.first(std::min(data.size(), kProbeSize));
  const size_t packed = m_probe.DeflatedSize(sample);
  return packed != 0 && packed * 2 <= sample.size() ? m_files : m_pages;
}

}  // namespace quillet::archive
