// ProjectHandOver: how a second start of the compiler hands its project file to the running one.
#pragma once

#include <glib.h>

#include <functional>
#include <string>

#include "core/base/result.h"

namespace quillet::compiler_app {

// What a second start hands over: the project file (an absolute path) and the desktop's startup
// id of that start, which lets the running window come to the front with the user's timestamp.
struct HandOver {
  std::string project_file;
  std::string startup_id;  // may be empty
};

// The socket beside the single-instance lock: the lock's name with ".sock" for ".lock".
std::string HandOverSocketPath(const std::string& lock_path);

// The second start's side: connects to the running compiler's socket, makes sure the program
// listening there runs as this user, and sends the hand-over. The running compiler reads it from
// its main loop, so this returns once the message is sent, without waiting for it.
Status SendHandOver(const std::string& socket_path, const HandOver& message);

// The running compiler's side: an owner-only socket in the user's runtime folder that accepts
// hand-overs from programs of the same user only; anything else is dropped unread. Made before
// the window, so that a second start in the meantime queues; heard once Listen is called.
class HandOverListener {
 public:
  // Replaces a stale socket of this user at the path (the caller holds the single-instance lock);
  // leaves anything else there alone and listens to nothing then.
  explicit HandOverListener(std::string socket_path);
  ~HandOverListener();
  HandOverListener(const HandOverListener&) = delete;
  HandOverListener& operator=(const HandOverListener&) = delete;

  bool Listening() const { return m_fd >= 0; }
  // Calls `received` on the UI thread for every hand-over from here on.
  void Listen(std::function<void(const HandOver&)> received);

 private:
  static gboolean on_ready(gint fd, GIOCondition condition, gpointer data);
  void accept_one();

  std::string m_path;
  int m_fd = -1;
  guint m_watch = 0;
  std::function<void(const HandOver&)> m_received;
};

}  // namespace quillet::compiler_app
