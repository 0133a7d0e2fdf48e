// Byte layout of the book container: trailer, archive header, blocks, directory codes, index header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillet::format {

// Container trailer: marker, covered length, check value, marker.
inline constexpr std::string_view kTrailerMarker = "~CONTREGION~";
inline constexpr size_t kTrailerMarkerSize = 12;
inline constexpr size_t kTrailerCoveredLengthAt = 12;
inline constexpr size_t kTrailerCheckValueAt = 16;
inline constexpr size_t kTrailerSecondMarkerAt = 20;
inline constexpr size_t kTrailerSize = 32;
static_assert(kTrailerMarker.size() == kTrailerMarkerSize);
static_assert(kTrailerSecondMarkerAt + kTrailerMarkerSize == kTrailerSize);

// The trailer search skips the first bytes, which always belong to the program image.
inline constexpr uint64_t kTrailerSearchStart = 4064;
inline constexpr size_t kFindPieceSize = 4096;

// Start value of the CRC-32 register shared by signing and verifying. With this value the check
// value equals the common CRC-32 of the covered bytes.
inline constexpr uint32_t kCrcStartValue = 0xFFFFFFFFu;

// Placeholder trailer written before the archive: the 32-bit numbers 0 to 7.
inline constexpr size_t kPlaceholderWords = 8;

// Archive header.
inline constexpr std::string_view kArchiveMagic = "QLBX";
inline constexpr uint32_t kArchiveVersion = 1;
inline constexpr uint32_t kIndexOffsetWidth = 4;
inline constexpr size_t kArchiveMagicAt = 0;
inline constexpr size_t kArchiveVersionAt = 4;
inline constexpr size_t kArchiveWidthAt = 8;
inline constexpr size_t kArchiveIndexOffsetAt = 12;
inline constexpr size_t kArchiveHeaderSize = 16;

// Block: payload length, flags (low 4 bits: method), payload.
inline constexpr size_t kBlockHeadSize = 6;
inline constexpr uint16_t kBlockMethodMask = 0x000F;
enum class BlockMethod : uint16_t { Stored = 0, Deflate = 1 };

// Directory code: two bytes, 32 + n / 128 and 32 + n % 128.
inline constexpr int kDirCodeBase = 32;
inline constexpr int kDirCodeRadix = 128;
inline constexpr size_t kDirCodeSize = 2;
inline constexpr int kMaxDirectories = (256 - kDirCodeBase) * kDirCodeRadix;
static_assert(kMaxDirectories == 28672);

// Text lists inside blocks end every line with CR LF.
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr char kArchivePathSeparator = '\\';

// Search index stream.
inline constexpr std::string_view kIndexMagic = "BIDX";
inline constexpr uint32_t kIndexVersion = 1;
inline constexpr size_t kIndexMagicAt = 0;
inline constexpr size_t kIndexVersionAt = 4;
inline constexpr size_t kIndexTitlesOffsetAt = 8;
inline constexpr size_t kIndexPageFilesOffsetAt = 12;
inline constexpr size_t kIndexWordsOffsetAt = 16;
inline constexpr size_t kIndexPostingStartsOffsetAt = 20;
inline constexpr size_t kIndexPostingsOffsetAt = 24;
inline constexpr size_t kIndexHeaderSize = 28;

// Posting counts: an archive entry of its own beside the index stream (readers of the stream
// alone rank without it): magic, the number of postings, then one byte per posting in the
// stream's posting order, how often the word stands in the page (255 and more as 255). Writers
// may round a count (StoredPostingCount); readers take the byte as the count.
inline constexpr std::string_view kPostingCountsEntry = ".search-counts";
inline constexpr std::string_view kPostingCountsMagic = "BTFQ";
inline constexpr size_t kPostingCountsTotalAt = 4;
inline constexpr size_t kPostingCountsHeaderSize = 8;

// Page numbers and entry numbers are signed 16-bit in the index.
inline constexpr int kMaxIndexedPages = 32768;
inline constexpr int kMaxIndexedEntry = 32767;
// So an archive holds at most this many entries, for the index to name each.
inline constexpr size_t kMaxArchiveEntries = kMaxIndexedEntry + 1;
// Offsets in the offset table and the header are 32-bit.
inline constexpr uint64_t kMaxArchiveOffset = 0xFFFFFFFFu;

}  // namespace quillet::format
