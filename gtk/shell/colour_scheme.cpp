// The desktop's colour-scheme preference from the settings portal, mirrored into GTK's setting.
#include "gtk/shell/colour_scheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "gtk/base/callback_guard.h"

namespace quillet::shell {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
enum class Scheme : guint32 { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

// What GTK's configuration said before the portal was heard, restored on "no preference".
struct State {
  gboolean configured_dark = FALSE;
};

State& state() {
  static State s;
  return s;
}

void apply(guint32 value) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  gboolean dark = state().configured_dark;
  if (value == static_cast<guint32>(Scheme::PreferDark)) dark = TRUE;
  else if (value == static_cast<guint32>(Scheme::PreferLight))
    dark = FALSE;
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

// Read answers "(v)" holding the value inside one more variant; ReadOne and the change signal
// hold it directly. Unwraps every level.
bool scheme_of(GVariant* value, guint32& out) {
  GVariant* v = g_variant_ref(value);
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  const bool ok = g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32);
  if (ok) out = g_variant_get_uint32(v);
  g_variant_unref(v);
  return ok;
}

void on_read(GObject* source, GAsyncResult* result, gpointer) {
  gtkutil::guarded_void("colour scheme", [&] {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
      g_clear_error(&error);  // no portal: GTK's configuration stands
      return;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    guint32 scheme = 0;
    if (value && scheme_of(value, scheme)) apply(scheme);
    if (value) g_variant_unref(value);
    g_variant_unref(reply);
  });
}

void on_changed(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer) {
  gtkutil::guarded_void("colour scheme", [&] {
    const char* ns = nullptr;
    const char* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
    guint32 scheme = 0;
    if (g_strcmp0(ns, kNamespace) == 0 && g_strcmp0(key, kKey) == 0 && scheme_of(value, scheme)) apply(scheme);
    if (value) g_variant_unref(value);
  });
}

void on_bus(GObject*, GAsyncResult* result, gpointer) {
  gtkutil::guarded_void("colour scheme", [&] {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (!bus) {
      g_clear_error(&error);
      return;
    }
    // The connection stays for the run: the subscription lives as long as the program.
    g_dbus_connection_signal_subscribe(bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, &on_changed, nullptr, nullptr);
    g_dbus_connection_call(bus, kPortalName, kPortalPath, kSettingsInterface, "Read",
                           g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, &on_read, nullptr);
  });
}

}  // namespace

void FollowDesktopColourScheme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &state().configured_dark, nullptr);
  // Only a session bus that exists is used: the call never starts one.
  if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) {
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime) return;
    gchar* socket = g_build_filename(runtime, "bus", nullptr);
    const bool present = g_file_test(socket, G_FILE_TEST_EXISTS);
    g_free(socket);
    if (!present) return;
  }
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, &on_bus, nullptr);
}

}  // namespace quillet::shell
