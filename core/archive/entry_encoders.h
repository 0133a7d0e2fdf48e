// The deflate level of each entry of a book: pages at the book's level, other files that deflate
// well at a stronger one.
#pragma once

#include <algorithm>
#include <cstddef>

#include "core/archive/block.h"

namespace quillet::archive {

// Pages repeat their markup, which the faster levels already find; sources, scripts and data files
// gain three to four times more per second from the slower levels. On a documentation tree (531
// pages and 573 other files, 72 MB) level 10 instead of 8 saves 1 KB per 8 ms of CPU time on the
// other files and 1 KB per 25 ms on the pages.
inline constexpr int kFileLevelStep = 2;

// The level for files other than pages in a book deflated at `book_level` (libdeflate's 1 to 12).
inline int FileLevel(int book_level) { return std::clamp(book_level + kFileLevelStep, 1, 12); }

// The encoders of one packing thread: one for pages, one for other files, and a fast probe that
// tells whether a file deflates well enough to be worth the stronger level. Pictures, fonts and
// archives are packed already; the stronger level would only cost time (twice as much on such data).
class EntryEncoders {
 public:
  explicit EntryEncoders(int book_level);

  // The encoder for one entry's bytes.
  BlockEncoder& For(ByteView data, bool page);

 private:
  bool m_same_level;
  BlockEncoder m_pages;
  BlockEncoder m_files;
  BlockEncoder m_probe;
};

}  // namespace quillet::archive
