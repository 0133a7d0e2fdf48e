// PendingFile: a new program file written under a hidden, unique name beside its final path and
// moved into place only when complete, so nobody ever finds a partial file at the final path.
#pragma once

#include <string>

#include "core/base/result.h"

namespace quillet::base {

// The file ".<name>.partial-XXXXXX" stays locked (flock, exclusive) by its writer from its
// creation until it is moved into place or removed, so a writer killed on the way leaves an
// unlocked file behind. Creating the next pending file for the same final path removes such
// leftovers; the partial files of writers still at work hold their lock and are left alone.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();  // removes the file unless it was committed, then releases the lock
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Removes the unlocked partial files that earlier writers of final_path left, then creates the
  // empty, locked file ".<name>.partial-XXXXXX" in the folder of final_path.
  Status Create(const std::string& final_path);
  // Gives the file the permissions a new program gets and renames it over final_path.
  Status Commit(const std::string& final_path);

  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  int m_lock_fd = -1;  // open on the file while it is pending; holds the lock
};

// Removes the partial files of final_path whose writers are gone: regular files in its folder
// named ".<name>.partial-" and six letters or digits, that no one holds locked. Anything else in
// the folder, and anything that cannot be opened, is left as it is. Returns how many it removed.
size_t SweepAbandonedPartials(const std::string& final_path);

}  // namespace quillet::base
