// RunTempFolder: the folder that holds one run's extracted temporary files.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"

namespace quillet::objects {

// "<temp>/quillet-<book>-<pid>-XXXXXX/", private to the user (0700), where <book> stands for the
// book's identity (a hash of its registry key). The run holds an exclusive flock on the folder
// while it lives and removes the folder when it goes. A run that was killed cannot remove its
// folder, so making a new one first removes the folders of the same book that no run holds any
// more, and only those: other books' folders and those of runs still going are left alone.
class RunTempFolder {
 public:
  static Result<RunTempFolder> Create(const std::string& temp_dir, std::string_view book_identity);
  ~RunTempFolder();
  RunTempFolder(RunTempFolder&& other) noexcept;
  RunTempFolder& operator=(RunTempFolder&& other) noexcept;
  RunTempFolder(const RunTempFolder&) = delete;
  RunTempFolder& operator=(const RunTempFolder&) = delete;

  // The folder, ending in "/".
  const std::string& path() const { return m_path; }

  // The name every folder of a book starts with: "quillet-<16 hex digits>-".
  static std::string NamePrefix(std::string_view book_identity);

 private:
  RunTempFolder(std::string path, int lock_fd) : m_path(std::move(path)), m_lock_fd(lock_fd) {}
  void release() noexcept;

  std::string m_path;
  int m_lock_fd = -1;  // the open folder, holding the lock
};

}  // namespace quillet::objects
