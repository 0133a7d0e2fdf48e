// Application folders derived from the executable's folder, and the version text.
#include "core/project/app_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <filesystem>

namespace quillet::project {

// Builds the folder paths the compiler works with and the version text it shows. RunningAppDir
// finds the program's own folder, ForProgramIn derives the full set from it through FromAppDir,
// and UseUserFolders then overwrites the writable entries when that folder is installed or not
// writable. These steps only compose strings and query the system; CreateStartupFolders is the one
// that touches the disk, so it has to run after the final set is known.
AppFolders AppFolders::FromAppDir(std::string_view app_dir) {
  AppFolders f;
  f.app_dir = std::string(app_dir);
  if (f.app_dir.empty() || f.app_dir.back() != '/') f.app_dir += '/';
  f.app_guide_file = f.app_dir + "guide";
  f.app_proj_dir = f.app_dir + "Projects/";
  f.app_default_project = f.app_proj_dir + "default.qlb";
  f.app_ctrl_bar_templates_dir = f.app_dir + "Templates/Control Bar/";
  f.app_search_bar_templates_dir = f.app_dir + "Templates/Search Bar/";
  f.app_temp_dir = f.app_dir + "Temp/";
  f.app_output_dir = f.app_dir + "Output/";
  return f;
}

bool IsInstalledAppDir(std::string_view app_dir) {
  return app_dir.starts_with("/usr/") || app_dir.starts_with("/opt/");
}

AppFolders AppFolders::ForProgramIn(std::string_view app_dir) {
  AppFolders f = FromAppDir(app_dir);
  // The test uses the copy in f, not the argument: a bare "/opt" has gained its slash by now and
  // so matches the "/opt/" prefix.
  if (IsInstalledAppDir(f.app_dir) || ::access(f.app_dir.c_str(), W_OK) != 0) {
    UseUserFolders(f, UserFolders::FromEnvironment());
  }
  return f;
}

Result<AppFolders> AppFolders::FromRunningExecutable() {
  auto dir = RunningAppDir();
  if (!dir) return dir.error();
  return ForProgramIn(*dir);
}

namespace {

// An XDG base folder: the variable when it holds an absolute path, else HOME + fallback.
std::string xdg_folder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // A relative value counts as unset, since it would name a different folder for each working
  // directory.
  if (value != nullptr && value[0] == '/') return std::string(value) + "/quillet/";
  const char* home = std::getenv("HOME");
  std::string base = home != nullptr && home[0] == '/' ? home : "";
  if (base.empty()) {
    // With HOME unset or relative, the account's entry in the user database supplies the home
    // folder.
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) base = pw->pw_dir;
  }
  return base + "/" + fallback + "/quillet/";
}

}  // namespace

UserFolders UserFolders::FromEnvironment() {
  return {xdg_folder("XDG_DATA_HOME", ".local/share"), xdg_folder("XDG_CACHE_HOME", ".cache")};
}

void UseUserFolders(AppFolders& folders, const UserFolders& user) {
  folders.app_proj_dir = user.data_dir + "Projects/";
  folders.app_default_project = folders.app_proj_dir + "default.qlb";
  folders.app_output_dir = user.data_dir + "Output/";
  folders.app_temp_dir = user.cache_dir + "Temp/";
}

Status CreateStartupFolders(const AppFolders& folders) {
  for (const std::string* folder : {&folders.app_proj_dir, &folders.app_temp_dir}) {
    std::error_code ec;
    // An existing folder is no error here, so later starts pass as well.
    std::filesystem::create_directories(*folder, ec);
    if (ec || !std::filesystem::is_directory(*folder, ec))
      return make_error(ErrorCode::Io, "cannot create the folder", *folder);
  }
  return {};
}

Result<std::string> RunningAppDir() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return make_error(ErrorCode::Io, std::strerror(errno), "/proc/self/exe");
    // readlink cuts a long path silently and adds no NUL. A result that fills the whole buffer may
    // therefore be cut, and is read again with twice the room, 8192 bytes after 4096.
    if (static_cast<size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(n));
      return path.substr(0, path.rfind('/') + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string FormatAppVersion(unsigned major, unsigned minor) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%2.2u", major, minor);
  return text;
}

std::string AppVersion() {
  unsigned major = 0;
  // The zeros stand for whatever sscanf cannot read. A version "2.5.1" gives 2 and 5, shown as
  // "2.05".
  unsigned minor = 0;
  // QUILLET_VERSION is "major.minor[.patch]"; the patch number is not shown.
  std::sscanf(QUILLET_VERSION, "%u.%u", &major, &minor);
  return FormatAppVersion(major, minor);
}

}  // namespace quillet::project
