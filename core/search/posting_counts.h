// The posting counts entry of a book: how often each posting's word stands in its page.
#pragma once

#include <optional>

#include "core/archive/reader.h"
#include "core/base/endian.h"

namespace quillet::search {

// The entry's bytes (format::kPostingCountsEntry) when the book has one and it can be read;
// nullopt for books made before it existed. BookIndex::SetPostingCounts checks what it holds.
std::optional<Bytes> ReadPostingCounts(archive::ArchiveReader& archive);

}  // namespace quillet::search
