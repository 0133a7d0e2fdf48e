// SingleInstance: a GApplication that handles command lines, used only for its unique name.
#include "apps/quillet/single_instance.h"

#include <cstdio>
#include <utility>

#include "gtk/base/callback_guard.h"

namespace quillet::compiler_app {

SingleInstance::SingleInstance(const char* application_id) {
  // The environment goes along so that the running compiler sees a later start's startup id.
  m_application = g_application_new(application_id, static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                                                                   G_APPLICATION_SEND_ENVIRONMENT));
  GError* error = nullptr;
  if (!g_application_register(m_application, nullptr, &error)) {
    // Another program owning the name is the only reason to end; a failure to register means
    // the bus misbehaves, and the compiler runs on its own rather than not at all.
    std::fprintf(stderr, "Quillet: the session bus did not take the compiler's name: %s\n", error->message);
    g_error_free(error);
    return;
  }
  m_remote = g_application_get_is_remote(m_application);
  // Heard from the moment the name is ours: the window's start-up runs the main context, and a
  // command line nobody handles would be answered with a failure and lost.
  if (!m_remote) g_signal_connect(m_application, "command-line", G_CALLBACK(&SingleInstance::on_command_line), this);
}

SingleInstance::~SingleInstance() { g_object_unref(m_application); }

int SingleInstance::ForwardCommandLine(int argc, char** argv) { return g_application_run(m_application, argc, argv); }

void SingleInstance::Listen(std::function<void(const LaterStart&)> received) {
  m_received = std::make_shared<Receiver>(std::move(received));
  for (LaterStart& start : std::exchange(m_waiting, {})) deliver_later(std::move(start));
}

void SingleInstance::deliver_later(LaterStart start) {
  using Pending = std::pair<std::weak_ptr<Receiver>, LaterStart>;
  auto deliver = [](gpointer data) -> gboolean {
    auto* pending = static_cast<Pending*>(data);
    if (auto received = pending->first.lock())
      gtkutil::guarded_void("later start", [&] { (*received)(pending->second); });
    return G_SOURCE_REMOVE;
  };
  g_idle_add_full(G_PRIORITY_DEFAULT, deliver, new Pending(m_received, std::move(start)),
                  [](gpointer data) { delete static_cast<Pending*>(data); });
}

// Answers the later start before any of its work is done: that start ends at once, even when the
// window then asks the user something about its project.
int SingleInstance::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto* self = static_cast<SingleInstance*>(data);
  LaterStart start;
  gchar** argv = g_application_command_line_get_arguments(command_line, nullptr);
  for (gchar** arg = argv && argv[0] ? argv + 1 : argv; arg && *arg; ++arg) start.arguments.emplace_back(*arg);
  g_strfreev(argv);
  const gchar* cwd = g_application_command_line_get_cwd(command_line);
  start.working_folder = cwd ? cwd : "";
  const gchar* startup_id = g_application_command_line_getenv(command_line, "DESKTOP_STARTUP_ID");
  start.startup_id = startup_id ? startup_id : "";
  if (self->m_received) self->deliver_later(std::move(start));
  else
    self->m_waiting.push_back(std::move(start));
  return 0;
}

}  // namespace quillet::compiler_app
