// StagingFolder: the folder one compile fills before it packs it. Every compile makes its own
// folder inside the staging area, so any number of compiles can share one area at once, and a
// compile removes only what it made itself.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"

namespace quillet::compiler {

// Names of the folders compiles make inside a staging area: "<prefix>XXXXXX".
inline constexpr std::string_view kStagingPrefix = "quillet-compile-";
// A folder that is still being set up carries this prefix until it is locked and renamed.
inline constexpr std::string_view kStagingNewPrefix = "quillet-new-";

// True when a staging area may be used: it does not exist, is empty, or holds only folders that
// compiles made. Anything else in it belongs to someone else.
bool IsUsableStagingArea(const std::string& area);

// Owns one compile's folder and removes it, with everything in it, when destroyed. While it
// lives, an exclusive lock on the folder tells other compiles that it is in use; a folder left
// by a compile that ended without cleaning up (a crash) carries no lock and is removed by the
// next compile that starts in the same area.
class StagingFolder {
 public:
  StagingFolder() = default;
  ~StagingFolder();
  StagingFolder(StagingFolder&& other) noexcept;
  StagingFolder& operator=(StagingFolder&& other) noexcept;
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  // Creates the area with its missing parents, removes stale compile folders in it and makes a
  // new folder for this compile.
  static Result<StagingFolder> Create(const std::string& area);

  // The folder, ending with "/".
  const std::string& path() const { return m_path; }

 private:
  void Release();

  std::string m_path;
  int m_lock_fd = -1;
};

}  // namespace quillet::compiler
