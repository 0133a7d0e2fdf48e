// ProjectObject: window.external.Project, the compiler pages' way to the open project.
#pragma once

#include <span>
#include <string>

#include "core/objects/compiler/compile_runner.h"
#include "core/objects/compiler/compiler_host.h"
#include "core/scripting/script_object.h"

namespace quillet::compiler_objects {

// Every Project object works on the host's one open project; only the notes of its last
// CheckErrors are its own.
class ProjectObject : public scripting::ScriptObject {
 public:
  ProjectObject(CompilerHost& host, CompileRunner& runner) : m_host(host), m_runner(runner) {}

  std::string_view ClassName() const override { return "ProjectAutoObj"; }
  std::span<const scripting::MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const scripting::MemberInfo> MemberTable();

  Result<std::string> GetParam(std::string section, std::string key);
  Status SetParam(std::string section, std::string key, std::string value);
  Status SetParamNoModify(std::string section, std::string key, std::string value);
  Status CreateProject();
  Status CreateProjectFrom(std::string cfg_path);
  // Both put the project file first in the recent projects when they succeed.
  Status OpenProject(std::string fname);
  Status SaveProject(std::string fname);
  Result<std::string> ProjectFilePath();
  Result<std::string> ProjectFileName();
  // Starts the compile and returns at once; see CompileRunner for the notices that follow.
  Status Compile();
  Status OpenPage(std::string page_name);
  Status ResetId();
  // Runs the checks (refused while a compile runs, as they empty the staging folder).
  Result<int32_t> CheckErrors();
  Result<std::string> GenOutFilePath(std::string book_name);
  Status RunProject();
  Result<std::string> ErrorNotes();
  // The text an author reads for a CheckErrors code, with this object's notes where the code
  // has them: the same texts quilletc prints.
  Result<std::string> ErrorText(int32_t code);
  Result<bool> CompileRunning();
  // Every problem of the project at once, for the check panel: a JSON array of objects with
  // code, page, id, key, place (the window's label), reason and path.
  Result<std::string> CheckList();
  // Opens the folder of the project's book (Compiler-OutEXEFile) with the desktop.
  Status ShowOutputFolder();
  // Shows the start page in the test browser beside the program, with the project's settings as
  // far as it takes them (PreviewCommand); a script error with the reason when there is no start
  // page or the browser cannot be started.
  Status Preview();
  // Writes the contents page of the book folder (compiler::MakeContentsPage, with the pages'
  // headings when asked) and sets the left panel to show it, which marks the project modified;
  // the made page's path, or a script error with the reason (an author's page of that name stays).
  Result<std::string> MakeContentsPage(bool headings);
  // The recent projects, most recent first, as a JSON array of paths.
  Result<std::string> RecentProjects();
  // Pops up their menu below the caller's button (a rectangle of the control-bar pane).
  Status ShowRecentMenu(int32_t left, int32_t top, int32_t width, int32_t height);
  // Why `path` (relative to the project file's folder) cannot be the book's icon, as one sentence
  // for the Files page, as the checks see it; "" when it can, and for an empty value (no icon).
  Result<std::string> IconProblem(std::string path);

 private:
  project::Project& project() { return m_host.OpenProject(); }
  void remember_project();

  CompilerHost& m_host;
  CompileRunner& m_runner;
  std::string m_error_notes;
};

}  // namespace quillet::compiler_objects
