// File: an owned file descriptor with positioned reads and writes that report errors as Result.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/base/endian.h"
#include "core/base/result.h"

namespace quillet::base {

enum class FileMode {
  Read,       // existing file, read only
  ReadWrite,  // existing file, read and write
  Create,     // read and write, created when missing, kept when present
};

// Move-only; closes its descriptor when destroyed. Errors name the path and the system's reason.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static Result<File> Open(const std::string& path, FileMode mode);

  bool is_open() const { return m_fd >= 0; }
  int fd() const { return m_fd; }
  const std::string& path() const { return m_path; }

  Result<uint64_t> Size() const;
  // Reads exactly out.size() bytes at offset; running into the end of the file is a Corrupt error.
  Status ReadAt(uint64_t offset, std::span<std::byte> out) const;
  // Reads up to out.size() bytes at offset; fewer only at the end of the file.
  Result<size_t> ReadSomeAt(uint64_t offset, std::span<std::byte> out) const;
  // Writes all bytes at offset.
  Status WriteAt(uint64_t offset, ByteView data);
  Status Truncate(uint64_t size);
  Status Sync();
  void Close();

 private:
  File(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
  Error io_error(const std::string& what, int err) const;

  int m_fd = -1;
  std::string m_path;
};

// The whole contents of a regular file.
Result<Bytes> ReadWholeFile(const std::string& path);

// Replaces the file at path with data, so that readers see either the old or the new contents:
// writes a temporary file beside it, flushes it and renames it into place. A failure leaves the
// old file as it was.
Status WriteFileAtomically(const std::string& path, ByteView data);

// True for an existing regular file / folder (links followed); false for the empty path.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Text of an errno value.
std::string errno_text(int err);

}  // namespace quillet::base
