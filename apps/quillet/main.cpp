// Quillet: the compiler window. Its pages come from the archive sealed behind its own program file.
#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "apps/quillet/command_line.h"
#include "apps/quillet/compiler_window.h"
#include "apps/quillet/single_instance.h"
#include "gtk/base/crash_log.h"
#include "gtk/shell/main_loop.h"
#include "gtk/shell/program_path.h"

namespace {

constexpr int kStartAttempts = 3;
constexpr gulong kStartRetryMicros = 100 * 1000;

std::string current_folder() {
  gchar* cwd = g_get_current_dir();
  std::string folder = cwd;
  g_free(cwd);
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillet::compiler_app;
  // GTK's own options go first, so that a value of one is never taken for a project file.
  gtk_parse_args(&argc, &argv);
  // A compiler is already running: this start hands it its command line and ends at once,
  // silently; the running one opens the project file, if one is named. One that is just ending
  // may still own the name but no longer answer: this start then tries again to be the one.
  std::optional<SingleInstance> instance;
  for (int attempt = 1;; ++attempt) {
    instance.emplace(kApplicationId);
    if (instance->Held()) break;
    const int status = instance->ForwardCommandLine(argc, argv);
    if (status == 0 || attempt == kStartAttempts) return status;
    instance.reset();
    g_usleep(kStartRetryMicros);
  }

  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  const CompilerArguments parsed = ParseCompilerArguments(arguments, current_folder());
  std::string exe = quillet::shell::OwnProgramPath(argc > 0 ? argv[0] : nullptr, "Quillet");
  CompilerOptions options{exe, parsed.project_file, parsed.automation};

  quillet::gtkutil::InstallCrashLog(quillet::shell::FolderOf(exe) + "debugger.log");
  gtk_init(&argc, &argv);
  g_set_application_name(kAppTitle);
  gtk_window_set_default_icon_name(kApplicationId);

  CompilerWindow window(options);
  if (!window.Create()) return 0;
  window.Show();
  instance->Listen([&window](const LaterStart& start) {
    const CompilerArguments later = ParseCompilerArguments(start.arguments, start.working_folder);
    if (!later.project_file.empty()) window.OpenHandedOver(later.project_file, start.startup_id);
  });
  quillet::shell::RunMainLoop([&window] { window.Close(); });
  // The window is gone: a start from now on makes a window of its own rather than handing its
  // project to one that is only finishing.
  instance.reset();
  return 0;
}
