// ArchiveReader: reads a content archive appended to a program file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/endian.h"
#include "core/base/result.h"

namespace quillet::archive {

enum class ArchiveStatus { Ok = 0, WrongMagic = 1, WrongVersion = 2 };

class ArchiveReader {
 public:
  // Opens the file and reads header, directory list, file list and offset table at archive_start.
  // A wrong magic or version is not an error: Status() tells, and the archive reads as empty.
  // A damaged list or table, or one that does not fit the file, is an error.
  static Result<std::unique_ptr<ArchiveReader>> OpenRead(const std::string& path, uint64_t archive_start);
  ~ArchiveReader();

  ArchiveStatus Status() const;
  // The most any block of this archive may inflate to (archive::PlausibleBlockOutput of its size);
  // larger output is refused as damage. Blocks inside decoded blocks (the index's) share it.
  size_t MaxBlockOutput() const;
  const std::string& FileName() const;
  size_t EntryCount() const;

  // Entry data for an archive path ("\" separators, any case), with the not-found substitution;
  // empty when neither exists. A damaged block is an error, without substitution.
  Result<Bytes> Extract(std::string_view archive_path);
  // The entry number of a present entry, without substitution.
  std::optional<uint32_t> FindEntry(std::string_view archive_path) const;

  // Archive path of entry e ("\" + name for root files); empty when out of range.
  std::string EntryPath(uint32_t entry) const;
  // Path of directory index d; ":" when out of range.
  std::string DirName(int dir_index) const;

  // The decoded search-index stream, decoded on first use and kept; empty without an index.
  Result<ByteView> IndexStream();

  void SetNotFoundPath(std::string path);
  const std::string& NotFoundPath() const;

 private:
  struct Impl;
  explicit ArchiveReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace quillet::archive
