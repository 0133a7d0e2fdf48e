// AppFolders: the compiler's folders beside its own executable, and the product version text.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"

namespace quillet::project {

// Name of the control-bar and search-bar template set a new project selects (books that name
// another set, Classic among them, keep it).
inline constexpr const char* kDefaultTemplateName = "Modern";

// Every folder value ends with "/". Computed once at start-up and passed around by value or
// reference; nothing here is global.
struct AppFolders {
  std::string app_dir;                       // AppDir
  std::string app_guide_file;                // AppDir + "guide"
  std::string app_proj_dir;                  // AppDir + "Projects/"
  std::string app_default_project;           // AppProjDir + "default.qlb"
  std::string app_ctrl_bar_templates_dir;    // AppDir + "Templates/Control Bar/"
  std::string app_search_bar_templates_dir;  // AppDir + "Templates/Search Bar/"
  std::string app_temp_dir;                  // AppDir + "Temp/"
  std::string app_output_dir;                // AppDir + "Output/"

  // Derives every folder from `app_dir` ("/" appended when missing).
  static AppFolders FromAppDir(std::string_view app_dir);
  // FromAppDir, with the writable folders moved to the user's folders (UseUserFolders) when the
  // program's own folder is an installed one (IsInstalledAppDir) or cannot be written.
  static AppFolders ForProgramIn(std::string_view app_dir);
  // ForProgramIn of the running executable's folder.
  static Result<AppFolders> FromRunningExecutable();
};

// A folder below /usr/ or /opt/, where packages install programs: it is never written, whoever
// runs the program (root could, and removing the package would then leave the files behind).
bool IsInstalledAppDir(std::string_view app_dir);

// The per-user folders that stand in for a read-only application folder; both end with "/".
struct UserFolders {
  std::string data_dir;   // $XDG_DATA_HOME/quillet/, by default ~/.local/share/quillet/
  std::string cache_dir;  // $XDG_CACHE_HOME/quillet/, by default ~/.cache/quillet/
  static UserFolders FromEnvironment();
};

// Projects (with the default project) and Output move below user.data_dir, Temp below
// user.cache_dir; the programs, the guide and the templates stay in the application folder.
void UseUserFolders(AppFolders& folders, const UserFolders& user);

// Creates AppProjDir and AppTempDir when missing (the output folder is made only when a compile
// needs it). An error names the folder that could not be made.
Status CreateStartupFolders(const AppFolders& folders);

// Folder of the running executable (from /proc/self/exe), ending with "/".
Result<std::string> RunningAppDir();

// "%d.%2.2d" of a product version: 1.15 -> "1.15", 2.5 -> "2.05", 3.120 -> "3.120".
std::string FormatAppVersion(unsigned major, unsigned minor);
// The product version compiled into the program (QUILLET_VERSION), formatted as above.
std::string AppVersion();

}  // namespace quillet::project
