// SingleInstance: an flock on a lock file in the runtime folder.
#include "apps/quillet/single_instance.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <unistd.h>

namespace quillet::compiler_app {

SingleInstance::SingleInstance(const std::string& lock_path) {
  m_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A lock file that cannot be made (a read-only runtime folder) must not keep the program from
  // starting.
  m_held = m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

SingleInstance::~SingleInstance() {
  if (m_fd >= 0) ::close(m_fd);
}

std::string SingleInstance::DefaultLockPath() {
  const char* dir = g_getenv("XDG_RUNTIME_DIR");
  std::string folder = (dir && *dir) ? dir : g_get_tmp_dir();
  if (folder.back() != '/') folder += '/';
  return folder + "quillet-compiler.lock";
}

}  // namespace quillet::compiler_app
