// MainLoopTask: one piece of work that hops to the main loop, removed with its owner.
#include "gtk/shell/main_loop_task.h"

#include <utility>

#include "gtk/base/callback_guard.h"

namespace quillet::shell {

// Lives as long as the GLib source; `owner` is null for a posted task.
struct MainLoopTask::Scheduled {
  MainLoopTask* owner;
  const char* what;
  std::function<void()> task;
};

gboolean MainLoopTask::dispatch(gpointer data) {
  auto* scheduled = static_cast<Scheduled*>(data);
  // The source is gone once this returns: the owner forgets it first, so that the task may
  // schedule the owner again or destroy it.
  if (scheduled->owner) scheduled->owner->m_source = 0;
  gtkutil::guarded_void(scheduled->what, [&] { scheduled->task(); });
  return G_SOURCE_REMOVE;
}

void MainLoopTask::at_idle(std::function<void()> task) {
  cancel();
  auto* scheduled = new Scheduled{this, m_what, std::move(task)};
  m_source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &MainLoopTask::dispatch, scheduled,
                             [](gpointer data) { delete static_cast<Scheduled*>(data); });
}

void MainLoopTask::after(std::chrono::milliseconds delay, std::function<void()> task) {
  cancel();
  auto* scheduled = new Scheduled{this, m_what, std::move(task)};
  m_source = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), &MainLoopTask::dispatch,
                                scheduled, [](gpointer data) { delete static_cast<Scheduled*>(data); });
}

void MainLoopTask::cancel() {
  if (m_source) g_source_remove(m_source);
  m_source = 0;
}

void PostToMainLoop(const char* what, std::function<void()> task) {
  auto* scheduled = new MainLoopTask::Scheduled{nullptr, what, std::move(task)};
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &MainLoopTask::dispatch, scheduled,
                  [](gpointer data) { delete static_cast<MainLoopTask::Scheduled*>(data); });
}

}  // namespace quillet::shell
