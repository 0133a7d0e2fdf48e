#include "core/base/pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/base/file.h"

namespace quillet::base {

namespace fs = std::filesystem;

PendingFile::~PendingFile() {
  if (!m_path.empty()) ::unlink(m_path.c_str());
}

Status PendingFile::Create(const std::string& final_path) {
  const fs::path target(final_path);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string pattern = (folder / ("." + target.filename().string() + ".partial-XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return make_error(ErrorCode::Io, "cannot create a file: " + errno_text(errno), folder.string());
  ::close(fd);
  m_path = pattern;
  return {};
}

Status PendingFile::Commit(const std::string& final_path) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::chmod(m_path.c_str(), 0777 & ~mask) != 0)
    return make_error(ErrorCode::Io, "cannot make the file runnable: " + errno_text(errno), m_path);
  if (::rename(m_path.c_str(), final_path.c_str()) != 0)
    return make_error(ErrorCode::Io, "cannot move the finished file into place: " + errno_text(errno), final_path);
  m_path.clear();
  return {};
}

}  // namespace quillet::base
