// browser: the test browser. Authors open their own pages in it with the book's script objects.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/browser/browser_rules.h"
#include "apps/browser/browser_window.h"
#include "gtk/base/crash_log.h"
#include "gtk/shell/main_loop.h"
#include "gtk/shell/program_path.h"

int main(int argc, char** argv) {
  std::string exe = quillet::shell::OwnProgramPath(argc > 0 ? argv[0] : nullptr, "browser");
  quillet::gtkutil::InstallCrashLog(quillet::gtkutil::CrashLogPathFor(exe));
  gtk_init(&argc, &argv);
  g_set_application_name(quillet::browser::kAppTitle);

  const quillet::browser::BrowserArguments parsed =
      quillet::browser::ParseBrowserArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  for (const std::string& problem : parsed.problems) std::fprintf(stderr, "browser: %s\n", problem.c_str());
  quillet::browser::BrowserOptions options{exe, parsed};

  // Any number of test browsers may run side by side.
  quillet::browser::BrowserWindow window(options);
  window.Show();
  quillet::shell::RunMainLoop([&window] { window.Close(); });
  return 0;
}
