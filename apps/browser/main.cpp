// browser: the test browser. Authors open their own pages in it with the book's script objects.
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <string_view>

#include "apps/browser/browser_window.h"
#include "gtk/base/crash_log.h"
#include "gtk/shell/main_loop.h"
#include "gtk/shell/program_path.h"

int main(int argc, char** argv) {
  std::string exe = quillet::shell::OwnProgramPath(argc > 0 ? argv[0] : nullptr, "browser");
  quillet::gtkutil::InstallCrashLog(quillet::gtkutil::CrashLogPathFor(exe));
  gtk_init(&argc, &argv);
  g_set_application_name(quillet::browser::kAppTitle);

  quillet::browser::BrowserOptions options{exe, {}, false};
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // WebDriver may drive the pane only when the program was started for it explicitly.
    if (arg == "--automation") options.automation = true;
    else if (options.start_address.empty())
      options.start_address = argv[i];
  }

  // Any number of test browsers may run side by side.
  quillet::browser::BrowserWindow window(options);
  window.Show();
  quillet::shell::RunMainLoop([&window] { window.Close(); });
  return 0;
}
