// SingleInstance: at most one compiler window per user session, through the session bus.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet::compiler_app {

// What a later start hands to the running compiler: its arguments, the folder they are relative
// to, and the desktop's startup id of that start, which lets the running window come to the
// front with the user's timestamp.
struct LaterStart {
  std::vector<std::string> arguments;  // without the program name
  std::string working_folder;
  std::string startup_id;  // may be empty
};

// Owns the compiler's name on the session bus. The first start holds it; a later one forwards its
// command line to the holder, which answers at once, and ends. The bus checks that both belong to
// the same user. Without a session bus every start runs a window of its own.
class SingleInstance {
 public:
  explicit SingleInstance(const char* application_id);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  bool Held() const { return !m_remote; }

  // A later start: sends argv to the running compiler; returns the exit status it answers with.
  int ForwardCommandLine(int argc, char** argv);

  // The running compiler: `received` runs on the UI thread, from an idle callback, for every later
  // start, including those heard before this call.
  void Listen(std::function<void(const LaterStart&)> received);

 private:
  static int on_command_line(GApplication* application, GApplicationCommandLine* command_line, gpointer data);
  void deliver_later(LaterStart start);

  GApplication* m_application = nullptr;
  bool m_remote = false;
  using Receiver = std::function<void(const LaterStart&)>;
  // Shared with the idle callbacks still to run, which do nothing once this object is gone.
  std::shared_ptr<Receiver> m_received;
  std::vector<LaterStart> m_waiting;  // starts heard before Listen
};

}  // namespace quillet::compiler_app
