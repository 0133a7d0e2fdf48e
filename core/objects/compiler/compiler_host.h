// CompilerHost: what the compiler's script objects need of the window that shows its pages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/compiler/stub_icon.h"
#include "core/objects/compiler/recent_projects.h"
#include "core/project/app_folders.h"
#include "core/project/project.h"
#include "core/scripting/script_object.h"

namespace quillet::compiler_objects {

// The answers a question box offers besides Cancel.
enum class QuestionButtons { YesNo, SaveDiscard };

struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Implemented by the compiler window; faked in tests. Every call runs on the UI thread inside a
// script call, except PostToUiThread, which any thread may call.
class CompilerHost : public project::ProjectHost {
 public:
  // The one open project of the program, shared by every Project object.
  virtual project::Project& OpenProject() = 0;
  virtual const project::AppFolders& Folders() const = 0;
  // The program file that carries the compiler's archive (the viewer stub, init and not-found
  // pages that every compile takes).
  virtual std::string ProgramPath() const = 0;
  // Reads icon files as pictures for the checks, the compile (on its worker thread) and the Files
  // page.
  virtual const compiler::IconReader& Icons() const = 0;

  // Handles every pending window event once, then returns.
  virtual void ProcessMessages() = 0;
  // Ends the program without asking the pages again.
  virtual void QuitApp() = 0;
  // Opens a file path or an address with the desktop's default action; failures are ignored.
  virtual void RunFile(const std::string& path_or_url) = 0;
  // Starts a program (argv[0] its path) with these arguments and returns at once; false when it
  // could not be started.
  virtual bool StartProgram(const std::vector<std::string>& argv) = 0;
  // The main window's outer rectangle on the screen.
  virtual WindowRect AppRect() const = 0;
  // Modal boxes over the main window: Yes/No/Cancel (or Save/Don't Save/Cancel) answers "y", "n"
  // or "" (also when closed).
  virtual std::string QuestionBox(const std::string& title, const std::string& text,
                                  QuestionButtons buttons = QuestionButtons::YesNo) = 0;
  virtual void WarningBox(const std::string& title, const std::string& text) = 0;
  // The one popup window of the program.
  virtual void ShowPopup(const std::string& url, int left, int top, int width, int height) = 0;
  virtual void HidePopup() = 0;
  // Gives the keyboard to the settings page: its focused field, or its first one.
  virtual void FocusSettingsPage() = 0;
  // The project files opened or saved last, kept across runs.
  virtual RecentProjects& Recent() = 0;
  // Pops up the menu of recent projects below a rectangle of the control-bar pane (in its own
  // pixels); a project chosen there opens as Open opens one, or leaves the list with a note
  // (ChooseRecent).
  virtual void ShowRecentMenu(int left, int top, int width, int height) = 0;
  // A Dialogs object for a root; nullptr while the program has none.
  virtual scripting::ObjectRef CreateDialogs() { return nullptr; }
  // Runs `task` on the UI thread soon; callable from any thread.
  virtual void PostToUiThread(std::function<void()> task) = 0;
};

}  // namespace quillet::compiler_objects
