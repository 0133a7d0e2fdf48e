// Reading the posting counts entry.
#include "core/search/posting_counts.h"

#include "core/archive/format.h"

namespace quillet::search {

// A missing entry and a failed extraction give the same nullopt, so a caller cannot tell the two
// apart.
std::optional<Bytes> ReadPostingCounts(archive::ArchiveReader& archive) {
  if (!archive.FindEntry(format::kPostingCountsEntry)) return std::nullopt;
  auto bytes = archive.Extract(format::kPostingCountsEntry);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace quillet::search
