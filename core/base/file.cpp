/*
 * Wraps a POSIX file descriptor so that one owner closes it and failures come back as values that
 * carry the path. Reads and writes take their own offset, so they neither use nor move a shared
 * file position, and they loop over partial transfers and retry after a signal. ReadWholeFile and
 * WriteFileAtomically are built from the same File methods.
 */
#include "core/base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quillet::base {

std::string errno_text(int err) { return std::strerror(err); }

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

File::~File() { Close(); }

File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

// Closes the descriptor held so far before taking the other's. Without the self check, an object
// assigned to itself would close its own file.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = std::exchange(other.m_fd, -1);
    m_path = std::move(other.m_path);
  }
  return *this;
}

// Resetting to -1 makes a second call, such as the destructor's, do nothing.
void File::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

Error File::io_error(const std::string& what, int err) const {
  return make_error(ErrorCode::Io, what + ": " + errno_text(err), m_path);
}

Result<File> File::Open(const std::string& path, FileMode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileMode::Read: flags |= O_RDONLY; break;
    case FileMode::ReadWrite: flags |= O_RDWR; break;
    // Without O_TRUNC existing contents stay, which ArchiveWriter::OpenAppend relies on.
    case FileMode::Create: flags |= O_RDWR | O_CREAT; break;
  }
  int fd;
  do fd = ::open(path.c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int err = errno;
    return make_error(err == ENOENT ? ErrorCode::NotFound : ErrorCode::Io, "cannot open: " + errno_text(err), path);
  }
  struct stat st;
  // Opening a folder for reading succeeds on POSIX systems, so it has to be refused here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return make_error(ErrorCode::Io, "cannot open: is a directory", path);
  }
  return File(fd, path);
}

Result<uint64_t> File::Size() const {
  struct stat st;
  if (::fstat(m_fd, &st) != 0) return io_error("cannot query size", errno);
  return static_cast<uint64_t>(st.st_size);
}

// pread may return less than asked, so it is repeated until it gives 0 at the end of the file.
// Asking for 100 bytes at offset 950 of a 1000-byte file gives 50, which ReadAt turns into an
// error at offset 1000.
Result<size_t> File::ReadSomeAt(uint64_t offset, std::span<std::byte> out) const {
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error("cannot read", errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

Status File::ReadAt(uint64_t offset, std::span<std::byte> out) const {
  auto got = ReadSomeAt(offset, out);
  if (!got) return got.error();
  if (*got != out.size())
    return make_error(ErrorCode::Corrupt, "unexpected end of file at offset " + std::to_string(offset + *got), m_path);
  return {};
}

Status File::WriteAt(uint64_t offset, ByteView data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::pwrite(m_fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error("cannot write", errno);
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

Status File::Truncate(uint64_t size) {
  if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) return io_error("cannot truncate", errno);
  return {};
}

Status File::Sync() {
  if (::fsync(m_fd) != 0) return io_error("cannot flush to disk", errno);
  return {};
}

Result<Bytes> ReadWholeFile(const std::string& path) {
  auto file = File::Open(path, FileMode::Read);
  if (!file) return file.error();
  auto size = file->Size();
  if (!size) return size.error();
  Bytes data(*size);
  auto got = file->ReadSomeAt(0, data);
  if (!got) return got.error();
  // The file may have shrunk since Size was called, so the unfilled end of the buffer is dropped.
  data.resize(*got);
  return data;
}

Status WriteFileAtomically(const std::string& path, ByteView data) {
  const std::string temp = path + ".saving";
  {
    auto file = File::Open(temp, FileMode::Create);
    if (!file) return file.error();
    // A temporary file left by an interrupted save is opened with its contents kept; if it were
    // longer than data, its tail would remain after the new bytes.
    Status written = file->Truncate(0);
    if (written) written = file->WriteAt(0, data);
    // The data has to reach the disk before the rename puts it under the real name.
    if (written) written = file->Sync();
    if (!written) {
      file->Close();
      ::unlink(temp.c_str());
      return written;
    }
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    // unlink may change errno, so the reason for the failed rename is saved first.
    const int err = errno;
    ::unlink(temp.c_str());
    return make_error(ErrorCode::Io, "cannot replace the file: " + errno_text(err), path);
  }
  return {};
}

}  // namespace quillet::base
