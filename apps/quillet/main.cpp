// Quillet: the compiler window. Its pages come from the archive sealed behind its own program file.
#include <gtk/gtk.h>
#include <limits.h>
#include <stdlib.h>

#include <string>
#include <string_view>

#include "apps/ebook/crash_log.h"
#include "apps/quillet/compiler_window.h"
#include "apps/quillet/project_hand_over.h"
#include "apps/quillet/single_instance.h"
#include "gtk/shell/main_loop.h"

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

// The file's real path; a name that does not exist (yet) is made absolute all the same, since
// the running compiler it may be handed to has another working folder.
std::string absolute(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) return resolved;
  gchar* made = g_canonicalize_filename(path.c_str(), nullptr);
  std::string result = made;
  g_free(made);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillet::compiler_app;
  const std::string lock_path = SingleInstance::DefaultLockPath();
  SingleInstance instance(lock_path);
  // GTK's own options go first, so that a value of one is never taken for a project file.
  gtk_parse_args(&argc, &argv);
  std::string exe = own_program_path(argc > 0 ? argv[0] : nullptr);
  CompilerOptions options{exe, {}, false};
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // WebDriver may drive the panes only when the program was started for it explicitly.
    if (arg == "--automation") options.automation = true;
    else if (!arg.empty() && arg.front() != '-') options.project_file = absolute(argv[i]);
  }

  // A compiler is already running: this one hands it the project file, if any, and ends at once,
  // silently.
  if (!instance.Held()) {
    if (!options.project_file.empty()) {
      const char* startup_id = g_getenv("DESKTOP_STARTUP_ID");
      (void)SendHandOver(HandOverSocketPath(lock_path), {options.project_file, startup_id ? startup_id : ""});
    }
    return 0;
  }
  HandOverListener hand_over(HandOverSocketPath(lock_path));

  quillet::ebook::InstallCrashLog(folder_of(exe) + "debugger.log");
  gtk_init(&argc, &argv);
  g_set_application_name(kAppTitle);
  gtk_window_set_default_icon_name("org.quillet.Quillet");

  CompilerWindow window(options);
  if (!window.Create()) return 0;
  window.Show();
  hand_over.Listen([&window](const HandOver& message) {
    window.OpenHandedOver(message.project_file, message.startup_id);
  });
  quillet::shell::RunMainLoop([&window] { window.Close(); });
  return 0;
}
