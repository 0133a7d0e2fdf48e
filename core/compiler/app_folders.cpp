// Application folders derived from the executable's folder, and the version text.
#include "core/compiler/app_folders.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/compiler/file_dir_procs.h"

namespace quillet::compiler {

// Works out the program's folders from the folder of its executable, creates two of them on
// request, and turns the build's version into text. RunningAppDir supplies the folder to
// FromRunningExecutable, which hands it to FromAppDir; that last step joins strings and touches no
// disk. Folder paths end in "/", so names can be appended to them directly.
AppFolders AppFolders::FromAppDir(std::string_view app_dir) {
  AppFolders f;
  f.app_dir = std::string(app_dir);
  if (f.app_dir.empty() || f.app_dir.back() != '/') f.app_dir += '/';
  f.app_guide_file = f.app_dir + "guide.exe";
  f.app_proj_dir = f.app_dir + "Projects/";
  f.app_default_project = f.app_proj_dir + "default.qlb";
  f.app_ctrl_bar_templates_dir = f.app_dir + "Templates/Control Bar/";
  f.app_search_bar_templates_dir = f.app_dir + "Templates/Search Bar/";
  f.app_temp_dir = f.app_dir + "Temp/";
  f.app_output_dir = f.app_dir + "Output/";
  return f;
}

Result<AppFolders> AppFolders::FromRunningExecutable() {
  auto dir = RunningAppDir();
  if (!dir) return dir.error();
  return FromAppDir(*dir);
}

Status CreateStartupFolders(const AppFolders& folders) {
  for (const std::string* folder : {&folders.app_proj_dir, &folders.app_temp_dir}) {
    if (!ForceDirectories(*folder)) return make_error(ErrorCode::Io, "cannot create the folder", *folder);
  }
  return {};
}

Result<std::string> RunningAppDir() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return make_error(ErrorCode::Io, std::strerror(errno), "/proc/self/exe");
    // readlink cuts a long path without an error and adds no terminating zero, so a full buffer
    // may hold an incomplete path: 4096 bytes back from 4096 means another try with 8192.
    if (static_cast<size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(n));
      return path.substr(0, path.rfind('/') + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string FormatAppVersion(unsigned major, unsigned minor) {
  char text[32];
  // The minor number gets at least two digits: 3 and 7 give "3.07", 3 and 12 give "3.12".
  std::snprintf(text, sizeof text, "%u.%2.2u", major, minor);
  return text;
}

std::string AppVersion() {
  // A number sscanf does not find stays zero, so "4" would become "4.00".
  unsigned major = 0;
  unsigned minor = 0;
  // QUILLET_VERSION is "major.minor[.patch]"; the patch number is not shown.
  std::sscanf(QUILLET_VERSION, "%u.%u", &major, &minor);
  return FormatAppVersion(major, minor);
}

}  // namespace quillet::compiler
