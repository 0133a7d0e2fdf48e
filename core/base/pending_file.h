// PendingFile: a new program file written under a hidden, unique name beside its final path and
// moved into place only when complete, so nobody ever finds a partial file at the final path.
#pragma once

#include <string>

#include "core/base/result.h"

namespace quillet::base {

class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();  // removes the file unless it was committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the empty file ".<name>.partial-XXXXXX" in the folder of final_path.
  Status Create(const std::string& final_path);
  // Gives the file the permissions a new program gets and renames it over final_path.
  Status Commit(const std::string& final_path);

  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace quillet::base
