// RunWithOrdinaryRights: runs a test step with the file rights of an ordinary user, also when
// the tests run as the superuser (as they do in CI).
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace quillet::testing {

// Runs `step` and returns its text. An ordinary user runs it right here. The superuser's
// capabilities pass over every file mode, so for root the step runs in a child process that
// first gives up all of its capabilities: it keeps user id 0 and still owns the files the test
// made, but now meets their modes as any owner does (no read bit, no reading; no write bit, no
// writing; access() answers the same). The text comes back through a pipe; a child that could
// not give up its rights, or died, answers with a text that says so, which no test expects.
inline std::string RunWithOrdinaryRights(const std::function<std::string()>& step) {
  if (::geteuid() != 0) return step();
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child < 0) return "<no child process>";
  if (child == 0) {
    ::close(fds[0]);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    const std::string text = ::syscall(SYS_capset, &header, none) == 0 ? step() : "<capabilities could not be dropped>";
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);  // never back into the test framework
  }
  ::close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child process failed>";
  return text;
}

}  // namespace quillet::testing
