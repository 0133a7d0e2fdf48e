// Project: the compiler's open project (ordered Section-Key=Value parameters), its file and the
// notices it sends to the compiler's pages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/config/settings_list.h"
#include "core/project/app_folders.h"

namespace quillet::project {

using ProjectParams = config::SettingsList;

enum class PagePane { ControlBar, Browser };

// What the project needs of the compiler window. Implemented by the window; faked in tests.
class ProjectHost {
 public:
  virtual ~ProjectHost() = default;
  // Runs `call` (such as "onModify();") in the pane's page wrapped as
  // "try { " + call + " } catch (e) { }". A pane without a page is skipped; failures are ignored.
  virtual void CallPageScript(PagePane pane, std::string_view call) = 0;
  // Shows `url` in the Browser pane.
  virtual void NavigateBrowser(std::string_view url) = 0;
};

// Turns a path value of a project into a usable path: absolute paths and the empty text stay as
// they are; a relative path is taken relative to `base_dir` (ending with "/"), or left as written
// (relative to the working folder) when `base_dir` is empty.
std::string ResolveProjectPath(std::string_view base_dir, std::string_view value);

// The project as one check or compile sees it: a copy of the parameters taken when it starts, so
// that edits made meanwhile cannot mix in. A plain value; it may be handed to another thread.
struct ProjectSnapshot {
  ProjectParams params;
  std::string file_path;  // the project file; empty while untitled
  std::string base_dir;   // what relative path values are taken against; see ResolveProjectPath
  AppFolders folders;

  std::string GetParam(std::string_view section, std::string_view key) const;
  std::string ResolvePath(std::string_view value) const { return ResolveProjectPath(base_dir, value); }
  std::string GetPathParam(std::string_view section, std::string_view key) const {
    return ResolvePath(GetParam(section, key));
  }
};

// The Compiler keys whose values are paths (relative ones move with the project, see RebasePaths).
inline constexpr const char* kPathKeys[] = {"EbookFilesDir", "EbookDefFile", "EbookContentsDir", "EbookContentsDefFile",
                                            "IconFile",      "OutEXEFile",   "TempDir"};

// Project file extension, without the dot.
inline constexpr const char* kProjectFileExtension = "qlb";
inline constexpr const char* kUntitledBookName = "Untitled eBook";

// The one open project of the compiler. Single-threaded; every page call runs synchronously
// inside the operation that makes it. The host must outlive the project.
class Project {
 public:
  Project(AppFolders folders, ProjectHost& host);

  // Value of Section-Key, or the empty text.
  std::string GetParam(std::string_view section, std::string_view key) const;
  // Stores a value (empty removes the line) and tells the pages; see the .cpp for the order.
  void SetParam(std::string_view section, std::string_view key, std::string_view value);
  // SetParam without the modify notice.
  void SetParamNoModify(std::string_view section, std::string_view key, std::string_view value);

  // A fresh untitled project from AppDefaultProject when it exists, else from the defaults.
  Status CreateProject();
  // A fresh untitled project using `cfg_path` as template when that file exists, else from the
  // defaults. A template that cannot be read or is damaged is an error and changes nothing.
  Status CreateProjectFrom(const std::string& cfg_path);
  // Opens a project file. Re-opening the open path and a missing file do nothing; a file that
  // cannot be read or is damaged (see ReadProjectFile) is an error and changes nothing.
  Status OpenProject(const std::string& fname);
  // Writes the project to `fname` (created or overwritten) and makes it the project's path.
  // Relative path values are first rewritten to keep pointing at the same places from the new
  // file's folder (RebasePaths); the file holds paths below that folder relative to it.
  Status SaveProject(const std::string& fname);
  // Makes `folder` what relative path values are taken against, rewriting each relative value of
  // kPathKeys so that it names the same place as before (an absolute path where no relative one
  // can). Without an earlier base (an untitled project not made from a file) values stay as they
  // are. The values change without modify notices; the settings page is told to reload.
  void RebasePaths(const std::string& folder);

  // A copy of the parameters and of what their paths are taken against, for a check or compile.
  ProjectSnapshot Snapshot() const;

  // Draws a fresh nine-digit book identifier into Common-EbookID.
  void ResetId();
  // Shows a compiler page by name ("general", "files", "interface", "misc", "about", "check"; any
  // case), optionally followed by "?" and a query for the page (bytes that could change the page's
  // address are escaped). An unknown name does nothing.
  void OpenPage(std::string_view page_name);
  // Tells the control-bar page whether the output executable exists.
  void NotifyOutFileChange();

  const std::string& ProjectFilePath() const { return m_file_path; }
  // File-name part of the path (after the last "/").
  std::string ProjectFileName() const;

  bool NotifyEnabled() const { return m_notify_enabled; }
  const ProjectParams& Params() const { return m_params; }
  const AppFolders& Folders() const { return m_folders; }

  // ResolveProjectPath against the project file's folder; for an untitled project made from a
  // template file, against the template's folder; otherwise relative paths stay as written.
  std::string ResolvePath(std::string_view value) const { return ResolveProjectPath(m_base_dir, value); }
  // GetParam followed by ResolvePath.
  std::string GetPathParam(std::string_view section, std::string_view key) const;

  // Replaces the generator behind ResetId; it must return numbers below 999999999.
  void SetIdSource(std::function<uint32_t()> source) { m_id_source = std::move(source); }

 private:
  void SetProjectFilePath(std::string path);
  Status LoadNewProject(const std::string& template_path);
  void SetDefaults();
  void Tell(PagePane pane, std::string_view call) { m_host.CallPageScript(pane, call); }

  AppFolders m_folders;
  ProjectHost& m_host;
  ProjectParams m_params;
  std::string m_file_path;
  std::string m_base_dir;  // ends with "/" or is empty
  bool m_notify_enabled = true;
  std::function<uint32_t()> m_id_source;
};

// The nine-digit form of a book identifier ("%9.9d").
std::string FormatBookId(uint32_t n);

}  // namespace quillet::project
