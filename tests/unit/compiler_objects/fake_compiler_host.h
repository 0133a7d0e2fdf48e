// A compiler host that records what the objects ask of the window.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/objects/compiler/compiler_host.h"
#include "tests/support/fake_icons.h"

namespace quillet::compiler_objects {

// Requests to the window are appended as text to one list, so a test that takes the list checks
// both what was asked and in which order. Questions and program starts are answered from values
// the test sets beforehand. The project, the recent list and the registry behind it are real
// objects working in the folders the test passes in. Tasks posted for the UI thread do not run on
// their own; they wait until the test asks for them.
class FakeCompilerHost : public CompilerHost {
 public:
  explicit FakeCompilerHost(project::AppFolders folders, std::string program = {})
      : m_folders(std::move(folders)),
        m_program(std::move(program)),
        m_registry({m_folders.app_dir + "registry/user", m_folders.app_dir + "registry/system"}),
        m_recent(m_registry, "SOFTWARE\\eBook Quillet"),
        m_project(m_folders, *this) {}

  void CallPageScript(project::PagePane pane, std::string_view call) override {
    calls.push_back((pane == project::PagePane::ControlBar ? "cb:" : "br:") + std::string(call));
  }
  void NavigateBrowser(std::string_view url) override { calls.push_back("nav:" + std::string(url)); }
  project::Project& OpenProject() override { return m_project; }
  const project::AppFolders& Folders() const override { return m_folders; }
  std::string ProgramPath() const override { return m_program; }
  const compiler::IconReader& Icons() const override { return m_icons; }
  void ProcessMessages() override { calls.push_back("pump"); }
  void QuitApp() override { calls.push_back("quit"); }
  void RunFile(const std::string& path) override { calls.push_back("run:" + path); }
  bool StartProgram(const std::vector<std::string>& argv) override {
    std::string call = "start:";
    // The prefix "start:" has six characters, so a bar is added only once something follows it:
    // the arguments a and b are recorded as "start:a|b".
    for (const std::string& arg : argv) call += (call.size() > 6 ? "|" : "") + arg;
    calls.push_back(call);
    return start_succeeds;
  }
  WindowRect AppRect() const override { return {10, 20, 700, 500}; }
  std::string QuestionBox(const std::string& title, const std::string& text,
                          QuestionButtons buttons = QuestionButtons::YesNo) override {
    calls.push_back((buttons == QuestionButtons::SaveDiscard ? "ask-save:" : "ask:") + title + ":" + text);
    return answer;
  }
  void WarningBox(const std::string& title, const std::string& text) override {
    calls.push_back("warn:" + title + ":" + text);
  }
  void ShowPopup(const std::string& url, int l, int t, int w, int h) override {
    calls.push_back("popup:" + url + ":" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(w) + "," +
                    std::to_string(h));
  }
  void HidePopup() override { calls.push_back("hide"); }
  void FocusSettingsPage() override { calls.push_back("focus"); }
  RecentProjects& Recent() override { return m_recent; }
  void ShowRecentMenu(int l, int t, int w, int h) override {
    calls.push_back("recent-menu:" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(w) + "," +
                    std::to_string(h));
  }
  void PostToUiThread(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_posted.push_back(std::move(task));
  }

  // Runs the tasks posted so far, as the UI thread's loop would.
  void RunPosted() {
    // The tasks are moved out under the lock and run without it. A task may therefore post another
    // one without locking the mutex twice; the new one waits for the next call.
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      tasks.swap(m_posted);
    }
    for (auto& t : tasks) t();
  }

  // Returns the record and leaves it empty, so the next check sees only what happened since.
  std::vector<std::string> take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  // What QuestionBox returns, whichever buttons it was asked to show.
  std::string answer;
  bool start_succeeds = true;

 private:
  // Members are built in the order declared here: the registry paths are made from the folders,
  // the recent list uses the registry, and the project takes the folders.
  project::AppFolders m_folders;
  std::string m_program;
  registry::SharedRegistry m_registry;  // in the application folder the test gives
  RecentProjects m_recent;
  quillet::testing::FakeIcons m_icons;
  project::Project m_project;
  std::mutex m_mutex;
  std::vector<std::function<void()>> m_posted;
};

}  // namespace quillet::compiler_objects
