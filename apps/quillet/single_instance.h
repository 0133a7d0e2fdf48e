// SingleInstance: at most one compiler window per user session.
#pragma once

#include <string>

namespace quillet::compiler_app {

// Holds an exclusive lock on a file in the user's runtime folder while it lives. The lock goes
// with the process, so a crashed compiler never blocks the next start.
class SingleInstance {
 public:
  // Takes the lock; Held() tells whether this process got it.
  explicit SingleInstance(const std::string& lock_path);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  bool Held() const { return m_held; }

  // $XDG_RUNTIME_DIR/quillet-compiler.lock, or the same name in the temporary folder.
  static std::string DefaultLockPath();

 private:
  int m_fd = -1;
  bool m_held = false;
};

}  // namespace quillet::compiler_app
