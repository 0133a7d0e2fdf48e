/* The plain message for a missing library: standard error always; with a display also the
 * desktop's notification service, else the first of zenity, kdialog or xmessage found. */
#define _GNU_SOURCE
#include "apps/ebook/launcher/missing_library_notice.h"

#include <dlfcn.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char** environ;

static const char kTitle[] = "This book cannot open";

static int has_display(void) {
  const char* x11 = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

/* Only a session bus that is already there: GIO would otherwise try to start one. */
static int has_session_bus(void) {
  const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return 1;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return 0;
  char path[4096];
  snprintf(path, sizeof path, "%s/bus", runtime);
  return access(path, F_OK) == 0;
}

/* org.freedesktop.Notifications.Notify through GIO, reached with dlopen so that this program
 * links nothing but the C library. Returns 1 when the service took the message. */
static int notify_desktop(const char* body) {
  if (!has_session_bus()) return 0;
  void* gio = dlopen("libgio-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!gio) return 0;
  typedef void* (*BusGetSync)(int bus_type, void* cancellable, void** error);
  typedef void* (*VariantNewParsed)(const char* format, ...);
  typedef void* (*CallSync)(void* connection, const char* bus_name, const char* object_path,
                            const char* interface_name, const char* method_name, void* parameters,
                            const void* reply_type, int flags, int timeout_msec, void* cancellable, void** error);
  BusGetSync bus_get_sync = (BusGetSync)dlsym(gio, "g_bus_get_sync");
  VariantNewParsed variant_new_parsed = (VariantNewParsed)dlsym(gio, "g_variant_new_parsed");
  CallSync call_sync = (CallSync)dlsym(gio, "g_dbus_connection_call_sync");
  if (!bus_get_sync || !variant_new_parsed || !call_sync) return 0;
  enum { kSessionBus = 2, kTimeoutMs = 2000 };
  void* error = NULL;
  void* bus = bus_get_sync(kSessionBus, NULL, &error);
  if (!bus) return 0;
  void* parameters = variant_new_parsed("(%s, uint32 0, 'dialog-error', %s, %s, @as [], @a{sv} {}, -1)", "eBook",
                                        kTitle, body);
  void* reply = call_sync(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                          "org.freedesktop.Notifications", "Notify", parameters, NULL, 0, kTimeoutMs, NULL, &error);
  return reply != NULL;
}

/* Starts the first dialog program found and does not wait for the reader to close it. */
static void show_dialog(const char* body) {
  char* const zenity[] = {"zenity", "--error", "--title", (char*)kTitle, "--no-markup", "--text", (char*)body, NULL};
  char* const kdialog[] = {"kdialog", "--title", (char*)kTitle, "--error", (char*)body, NULL};
  char* const xmessage[] = {"xmessage", "-center", (char*)body, NULL};
  char* const* const programs[] = {zenity, kdialog, xmessage};
  for (size_t i = 0; i < sizeof programs / sizeof programs[0]; ++i) {
    pid_t pid;
    if (posix_spawnp(&pid, programs[i][0], NULL, NULL, programs[i], environ) == 0) return;
  }
}

static void report(const char* body) {
  fprintf(stderr, "%s.\n%s\n", kTitle, body);
  if (has_display() && !notify_desktop(body)) show_dialog(body);
}

void ReportMissingLibrary(const struct RequiredLibrary* library, const char* loader_error) {
  char body[2048];
  snprintf(body, sizeof body,
           "It needs %s, which is not installed on this computer.\n"
           "Install the package %s (Debian, Ubuntu) or %s (Fedora), then open the book again.\n"
           "(%s)",
           library->name, library->debian_package, library->fedora_package, loader_error ? loader_error : "");
  report(body);
}

void ReportUnloadableWindow(const char* loader_error) {
  char body[2048];
  snprintf(body, sizeof body,
           "A library its window needs is missing or too old.\n"
           "It needs GTK 3, WebKitGTK 4.1 and SQLite 3.\n"
           "(%s)",
           loader_error ? loader_error : "");
  report(body);
}
