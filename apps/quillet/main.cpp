// Quillet: the compiler window. Its pages come from the archive sealed behind its own program file.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>

#include <string>
#include <string_view>

#include "apps/ebook/crash_log.h"
#include "apps/quillet/compiler_window.h"
#include "apps/quillet/single_instance.h"

namespace {

std::string own_program_path(const char* argv0) {
  char resolved[PATH_MAX];
  if (realpath("/proc/self/exe", resolved)) return resolved;
  return argv0 ? argv0 : "Quillet";
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string absolute(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) return resolved;
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  // A compiler is already running: this one ends at once, silently.
  quillet::compiler_app::SingleInstance instance(quillet::compiler_app::SingleInstance::DefaultLockPath());
  if (!instance.Held()) return 0;

  std::string exe = own_program_path(argc > 0 ? argv[0] : nullptr);
  quillet::ebook::InstallCrashLog(folder_of(exe) + "debugger.log");
  gtk_init(&argc, &argv);
  g_set_application_name(quillet::compiler_app::kAppTitle);
  gtk_window_set_default_icon_name("org.quillet.Quillet");

  quillet::compiler_app::CompilerOptions options{exe, {}, false};
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // WebDriver may drive the panes only when the program was started for it explicitly.
    if (arg == "--automation") options.automation = true;
    else if (!arg.empty() && arg.front() != '-') options.project_file = absolute(argv[i]);
  }

  quillet::compiler_app::CompilerWindow window(options);
  if (!window.Create()) return 0;
  window.Show();
  auto close_window = +[](gpointer data) -> gboolean {
    static_cast<quillet::compiler_app::CompilerWindow*>(data)->Close();
    return G_SOURCE_CONTINUE;
  };
  guint term = g_unix_signal_add(SIGTERM, close_window, &window);
  guint hup = g_unix_signal_add(SIGHUP, close_window, &window);
  gtk_main();
  g_source_remove(term);
  g_source_remove(hup);
  return 0;
}
