// MainLoopTask: one piece of work that hops to the main loop, removed with its owner.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace quillet::shell {

void PostToMainLoop(const char* what, std::function<void()> task);

// Runs a task once from the main loop, at idle time or after a delay. A member of the object the
// task works on: destroying it (or cancel()) removes a task that has not run, so the task never
// sees a freed owner. The task runs inside a guard that logs what it throws (as `what`); it may
// schedule itself again or destroy its owner.
class MainLoopTask {
 public:
  explicit MainLoopTask(const char* what) : m_what(what) {}
  ~MainLoopTask() { cancel(); }
  MainLoopTask(const MainLoopTask&) = delete;
  MainLoopTask& operator=(const MainLoopTask&) = delete;

  // Each replaces a task still pending.
  void at_idle(std::function<void()> task);
  void after(std::chrono::milliseconds delay, std::function<void()> task);
  void cancel();
  bool pending() const { return m_source != 0; }

 private:
  friend void PostToMainLoop(const char* what, std::function<void()> task);
  struct Scheduled;
  static gboolean dispatch(gpointer data);

  const char* m_what;
  guint m_source = 0;
};

// PostToMainLoop runs `task` once from the main loop at idle time, owned by nothing: for work
// whose own captures keep what it needs alive.

}  // namespace quillet::shell
