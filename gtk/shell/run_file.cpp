// RunFile: the one way the programs open a file or an outside address with the desktop's default.
#include "gtk/shell/run_file.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::shell {
namespace {

// A program file given by its path (a compiled book, the guide, a tool beside a book) is started
// itself, in its own folder: the desktop has no default handler that runs programs. Addresses,
// file:// ones included, never come here.
bool start_program(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return false;
  return StartProgram({path});
}

}  // namespace

bool StartProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<gchar*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<gchar*>(arg.c_str()));
  args.push_back(nullptr);
  gchar* folder = g_path_get_dirname(argv.front().c_str());
  GError* error = nullptr;
  const bool started = g_spawn_async(folder, args.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
  if (!started) {
    g_debug("StartProgram %s: %s", argv.front().c_str(), error ? error->message : "failed");
    if (error) g_error_free(error);
  }
  g_free(folder);
  return started;
}

std::string RunFileUri(const std::string& path_or_url) {
  if (path_or_url.empty()) return {};
  gchar* scheme = g_uri_parse_scheme(path_or_url.c_str());
  // A one-letter "scheme" is a drive letter of a path, never an address.
  bool is_uri = scheme && scheme[1] != '\0';
  g_free(scheme);
  if (is_uri) return path_or_url;
  GFile* file = g_file_new_for_path(path_or_url.c_str());
  gchar* uri = g_file_get_uri(file);
  std::string out = uri ? uri : "";
  g_free(uri);
  g_object_unref(file);
  return out;
}

bool RunFile(const std::string& path_or_url) {
  std::string uri = RunFileUri(path_or_url);
  if (uri.empty()) return true;
  if (uri != path_or_url && start_program(path_or_url)) return true;
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    g_debug("RunFile %s: %s", uri.c_str(), error ? error->message : "failed");
    if (error) g_error_free(error);
    return false;
  }
  return true;
}

}  // namespace quillet::shell
