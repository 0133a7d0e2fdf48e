// ArchiveWriter: writes a content archive of a directory tree, with its search index, at the end
// of a file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/archive/format.h"
#include "core/base/result.h"

namespace quillet::archive {

struct BuildStats {
  uint64_t files = 0;      // entries written
  uint64_t pages = 0;      // HTML pages indexed
  uint64_t words = 0;      // distinct words in the index
  uint64_t bytes_in = 0;   // total size of the packed files
  uint64_t bytes_out = 0;  // size of the archive written
};

// Bounds the writer enforces before and while it writes; tests lower them to reach them cheaply.
struct WriterLimits {
  size_t max_directories = format::kMaxDirectories;  // directories holding files: the two-byte code's range
  size_t max_entries = format::kMaxArchiveEntries;   // entry numbers are signed 16-bit in the search index
  size_t max_pages = format::kMaxIndexedPages;       // page numbers are signed 16-bit in the search index
  uint64_t max_offset = format::kMaxArchiveOffset;   // offsets in the table and the header are 32-bit
};

// How far BuildFrom has got: the files written so far and their bytes (sizes as the folder was
// listed), of all the files and bytes to pack.
struct PackProgress {
  uint64_t files_done = 0;
  uint64_t files_total = 0;
  uint64_t bytes_done = 0;
  uint64_t bytes_total = 0;
};

// Called after each file is written, from the calling thread.
using BuildProgress = std::function<void(const PackProgress&)>;

class ArchiveWriter {
 public:
  // Opens (creating when missing) the file; the archive starts at its current end.
  static Result<std::unique_ptr<ArchiveWriter>> OpenAppend(const std::string& path);
  ~ArchiveWriter();

  void SetLimits(const WriterLimits& limits);
  // Deflate level of the book's pages and lists (libdeflate's scale, 1 to 12; kBookDeflateLevel
  // unless set); other files that deflate well and the search index take FileLevel of it.
  void SetLevel(int level);

  // Walks root (skipping names that begin with "."), writes header, lists, offset table, entry
  // blocks (HTML and script files through the page processor) and the search-index block.
  // Refuses a tree the format cannot code, before writing anything. On any failure the file is
  // cut back to where the archive began.
  Result<BuildStats> BuildFrom(const std::string& root, const BuildProgress& progress = {});

 private:
  struct Impl;
  explicit ArchiveWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace quillet::archive
