// The book's window: the entry the book's launcher calls once it has loaded this part. Shows the
// book appended to the program file.
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "apps/ebook/stub_icon_image.h"
#include "apps/ebook/viewer_window.h"
#include "gtk/base/crash_log.h"
#include "gtk/shell/colour_scheme.h"
#include "gtk/shell/main_loop.h"
#include "gtk/shell/program_messages.h"
#include "gtk/shell/program_path.h"

namespace {

// The registration switches of other platforms: nothing to register here, so the program ends.
bool is_registration_switch(std::string_view arg) {
  while (!arg.empty() && (arg.front() == '/' || arg.front() == '-')) arg.remove_prefix(1);
  auto same = [&](std::string_view word) {
    if (arg.size() != word.size()) return false;
    for (size_t i = 0; i < arg.size(); ++i)
      if (g_ascii_tolower(arg[i]) != word[i]) return false;
    return true;
  };
  return same("regserver") || same("unregserver");
}

}  // namespace

// Called by the launcher (launcher/book_launcher.c) in place of main.
extern "C" [[gnu::visibility("default")]] int quillet_book_main(int argc, char** argv) {
  std::string exe = quillet::shell::OwnProgramPath(argc > 0 ? argv[0] : nullptr, "ebook");
  quillet::gtkutil::InstallCrashLog(quillet::gtkutil::CrashLogPathFor(exe));
  (void)quillet::ebook::StubIconSlot();
  if (argc > 1 && is_registration_switch(argv[1])) return 0;

  // Windows are placed at screen coordinates, which only X11 allows: on a Wayland session the
  // program runs through XWayland, unless the user chose a backend. Only this process is told, so
  // web processes and programs started from the book keep the session's own choice.
  if (!g_getenv("GDK_BACKEND")) gdk_set_allowed_backends("x11,*");
  gtk_init(&argc, &argv);
  g_set_application_name(quillet::shell::kProductTitle);
  // The pages' prefers-color-scheme follows the desktop's light or dark choice.
  quillet::shell::FollowDesktopColourScheme();
  // WebDriver may drive the panes only when the program was started for it explicitly.
  bool automation = argc > 1 && std::string_view(argv[1]) == "--automation";

  quillet::ebook::ViewerWindow window({exe, automation});
  if (!window.Create()) return 0;
  window.Show();
  quillet::shell::RunMainLoop([&window] { window.Close(); });
  return 0;
}
