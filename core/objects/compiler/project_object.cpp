// ProjectObject: the Project members over the shared project core.
#include "core/objects/compiler/project_object.h"

#include <filesystem>

#include "core/base/file.h"
#include "core/compiler/check_list.h"
#include "core/compiler/check_messages.h"
#include "core/compiler/contents_page.h"
#include "core/compiler/preview_command.h"
#include "core/compiler/project_checks.h"
#include "core/compiler/run_project.h"
#include "core/project/out_file_path.h"
#include "core/text/utf8.h"

namespace quillet::compiler_objects {
namespace {

using T = ProjectObject;
using scripting::Member;
constexpr auto kGet = scripting::MemberKind::Get;
constexpr auto kMethod = scripting::MemberKind::Method;

// The ids are spelled out per row and have gaps, so a new member needs an unused id, and rows can
// be reordered freely.
constexpr scripting::MemberInfo kMembers[] = {
    Member<&T::GetParam>("GetParam", 201, kMethod),
    Member<&T::SetParam>("SetParam", 202, kMethod),
    Member<&T::CreateProject>("CreateProject", 203, kMethod),
    Member<&T::OpenProject>("OpenProject", 204, kMethod),
    Member<&T::SaveProject>("SaveProject", 205, kMethod),
    Member<&T::ProjectFilePath>("ProjectFilePath", 206, kGet),
    Member<&T::ProjectFileName>("ProjectFileName", 207, kGet),
    Member<&T::Compile>("Compile", 208, kMethod),
    Member<&T::OpenPage>("OpenPage", 209, kMethod),
    Member<&T::ResetId>("ResetId", 210, kMethod),
    Member<&T::CheckErrors>("CheckErrors", 211, kMethod),
    Member<&T::SetParamNoModify>("SetParamNoModify", 212, kMethod),
    Member<&T::GenOutFilePath>("GenOutFilePath", 217, kMethod),
    Member<&T::RunProject>("RunProject", 218, kMethod),
    Member<&T::CreateProjectFrom>("CreateProjectFrom", 220, kMethod),
    Member<&T::ErrorNotes>("ErrorNotes", 221, kGet),
    Member<&T::ErrorText>("ErrorText", 230, kMethod),
    Member<&T::CompileRunning>("CompileRunning", 231, kGet),
    Member<&T::CheckList>("CheckList", 232, kMethod),
    Member<&T::ShowOutputFolder>("ShowOutputFolder", 233, kMethod),
    Member<&T::Preview>("Preview", 234, kMethod),
    Member<&T::MakeContentsPage>("MakeContentsPage", 235, kMethod),
    Member<&T::RecentProjects>("RecentProjects", 236, kGet),
    Member<&T::ShowRecentMenu>("ShowRecentMenu", 237, kMethod),
    Member<&T::IconProblem>("IconProblem", 238, kMethod),
};

// value as a JSON string: quotes, backslashes and control characters (C0, DEL and C1) escaped, and
// each byte that is not UTF-8 (a name in a legacy code page) written as the text \xNN, so that the
// page gets valid text and sees which name is meant.
std::string json_string(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t at = 0; at < value.size();) {
    // The text is walked one code point at a time, so a quote or control character is recognised
    // only as a whole character, never as a byte inside a longer sequence.
    const text::Utf8Step step = text::decode_utf8(value, at);
    const char32_t c = step.code_point;
    if (c == text::kInvalidUtf8) {
      const auto byte = static_cast<unsigned char>(value[at]);
      // The literal writes two backslashes and an x. JSON reads the pair as one backslash, so a
      // stray byte E9 reaches the page as the visible text \xe9.
      out += "\\\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out.append(value.substr(at, step.length));
    }
    at += step.length;
  }
  return out + "\"";
}

// Lets compiler::RunProject open files through the host while knowing only the Launcher interface.
// It keeps a reference to the host and lives for a single RunProject call.
class HostLauncher : public compiler::Launcher {
 public:
  explicit HostLauncher(CompilerHost& host) : m_host(host) {}
  void RunFile(const std::string& path) override { m_host.RunFile(path); }

 private:
  CompilerHost& m_host;
};

}  // namespace

std::span<const scripting::MemberInfo> ProjectObject::MemberTable() { return kMembers; }

Result<std::string> ProjectObject::GetParam(std::string section, std::string key) {
  return project().GetParam(section, key);
}

Status ProjectObject::SetParam(std::string section, std::string key, std::string value) {
  project().SetParam(section, key, value);
  return {};
}

Status ProjectObject::SetParamNoModify(std::string section, std::string key, std::string value) {
  project().SetParamNoModify(section, key, value);
  return {};
}

Status ProjectObject::CreateProject() { return project().CreateProject(); }

Status ProjectObject::CreateProjectFrom(std::string cfg_path) { return project().CreateProjectFrom(cfg_path); }

Status ProjectObject::OpenProject(std::string fname) {
  // The recent list is touched only after a successful open, and with the path the project itself
  // then reports, not with fname. A failure goes back to the script unchanged.
  Status opened = project().OpenProject(fname);
  if (opened) remember_project();
  return opened;
}

Status ProjectObject::SaveProject(std::string fname) {
  // A failed save likewise leaves the recent list alone; after a good one, the path the project
  // now reports is added.
  Status saved = project().SaveProject(fname);
  if (saved) remember_project();
  return saved;
}

// A list that cannot be written costs the author nothing but the list.
void ProjectObject::remember_project() { (void)m_host.Recent().Add(project().ProjectFilePath()); }
Result<std::string> ProjectObject::ProjectFilePath() { return project().ProjectFilePath(); }
Result<std::string> ProjectObject::ProjectFileName() { return project().ProjectFileName(); }

// Success means only that the compile has started. How it ended reaches the control-bar page
// later, through onCompileEnd.
Status ProjectObject::Compile() { return m_runner.Start(); }

Status ProjectObject::OpenPage(std::string page_name) {
  project().OpenPage(page_name);
  return {};
}

Status ProjectObject::ResetId() {
  project().ResetId();
  return {};
}

// A problem found in the project is not an error of this call: it comes back as the result's code.
// The call itself fails only while a compile is running.
Result<int32_t> ProjectObject::CheckErrors() {
  if (m_runner.Running()) return make_error(ErrorCode::Unsupported, "A compile is running.");
  compiler::CheckOutcome outcome = compiler::CheckErrors(project().Snapshot(), m_host.Icons());
  // The notes replace those of the check before and are kept for ErrorNotes and ErrorText, which
  // therefore describe the latest CheckErrors.
  m_error_notes = std::move(outcome.error_notes);
  return outcome.code;
}

Result<std::string> ProjectObject::GenOutFilePath(std::string book_name) {
  return project::GenOutFilePath(m_host.Folders(), book_name);
}

Status ProjectObject::RunProject() {
  HostLauncher launcher(m_host);
  // The live project is passed here, not a snapshot as in the checks and the preview.
  compiler::RunProject(project(), launcher);
  return {};
}

// Opens the folder that holds the project's book with the desktop's file manager.
Status ProjectObject::ShowOutputFolder() {
  const std::string out_file = project().GetPathParam("Compiler", "OutEXEFile");
  const std::string folder = std::filesystem::path(out_file).parent_path().string();
  // Only the folder has to exist, not the book: for "/a/book" the test is on "/a", so the folder
  // can be shown before anything was compiled. An empty setting is refused as well.
  if (out_file.empty() || !base::DirectoryExists(folder))
    return make_error(ErrorCode::NotFound, "The book's folder does not exist.", folder);
  m_host.RunFile(folder);
  return {};
}

Status ProjectObject::Preview() {
  // The test browser is expected beside the program file: a program at "/opt/q/app" gives
  // "/opt/q/browser".
  const std::string browser = (std::filesystem::path(m_host.ProgramPath()).parent_path() / "browser").string();
  // The command is built from a snapshot, so the project as it stands now is previewed, including
  // edits not yet saved. When no command can be made, its error goes to the script and nothing is
  // started.
  auto command = compiler::PreviewCommand(project().Snapshot(), browser);
  if (!command) return command.error();
  // StartProgram returns at once, so success says that the browser was started, not that it showed
  // the book.
  if (!m_host.StartProgram(*command))
    return make_error(ErrorCode::NotFound, "The test browser could not be started.", browser);
  return {};
}

Result<std::string> ProjectObject::RecentProjects() {
  std::string out = "[";
  // The text begins as "[", so a size above 1 means that an entry is already there and a comma is
  // due. An empty list gives "[]".
  for (const std::string& path : m_host.Recent().List()) out += (out.size() > 1 ? "," : "") + json_string(path);
  return out + "]";
}

Status ProjectObject::ShowRecentMenu(int32_t left, int32_t top, int32_t width, int32_t height) {
  m_host.ShowRecentMenu(left, top, width, height);
  return {};
}

Result<std::string> ProjectObject::IconProblem(std::string path) {
  // An empty path means that no icon is set, which is no problem; "" is also the answer for a good
  // icon.
  if (path.empty()) return std::string();
  // Only the icon path is filled in, since CheckIcon is the one check run here. The path comes
  // from the caller and is resolved by the project, so an icon can be tested before it is stored
  // as a setting.
  compiler::ProjectPaths paths;
  paths.icon_file = project().ResolvePath(path);
  const compiler::CheckOutcome icon = compiler::CheckIcon(paths, m_host.Icons());
  if (icon.code == compiler::kCheckOk) return std::string();
  if (icon.code == compiler::kCheckNoIconFile) return std::string("The file does not exist.");
  std::string reason = icon.error_notes;
  // The note is turned into a sentence: "bad size" becomes "Bad size.". The cast to unsigned char
  // is needed because toupper is undefined for negative values, which a non-ASCII first byte can
  // be.
  if (!reason.empty()) reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  return reason + ".";
}

Result<std::string> ProjectObject::ErrorNotes() { return m_error_notes; }

// The code comes from the caller but the notes come from the last CheckErrors, so the text fits
// only when the code is the one that check returned.
Result<std::string> ProjectObject::ErrorText(int32_t code) { return compiler::CompileErrorText(code, m_error_notes); }

Result<bool> ProjectObject::CompileRunning() { return m_runner.Running(); }

Result<std::string> ProjectObject::CheckList() {
  std::string out = "[";
  // CheckAll works on a fresh snapshot and gives a list of problems, where CheckErrors gives one
  // code. m_error_notes is left alone, so calling this between CheckErrors and ErrorText does not
  // change the text.
  for (const compiler::CheckProblem& p : compiler::CheckAll(project().Snapshot(), m_host.Icons())) {
    if (out.size() > 1) out += ",";
    // The code is written as a bare number. The other values go through json_string, so quotes or
    // odd bytes in a path cannot break the array.
    out += "{\"code\":" + std::to_string(p.code) + ",\"page\":" + json_string(p.field.page) +
           ",\"id\":" + json_string(p.field.id) + ",\"key\":" + json_string(p.field.key) +
           ",\"place\":" + json_string(compiler::FieldPlace(p.field)) + ",\"reason\":" + json_string(p.reason) +
           ",\"path\":" + json_string(p.path) + "}";
  }
  return out + "]";
}

Result<std::string> ProjectObject::MakeContentsPage(bool headings) {
  // The compile copies the book folder in the background; a page written meanwhile could reach
  // the copy half made.
  if (m_runner.Running()) {
    return make_error(ErrorCode::Unsupported, "A compile is running; make the contents page when it has ended.");
  }
  // The page is made from a snapshot, and the open project is changed only after that succeeded. A
  // failure therefore returns its error with the project's settings untouched.
  auto made = compiler::MakeContentsPage(project().Snapshot(), headings);
  if (!made) return made.error();
  compiler::UseContentsPage(project(), *made);
  return made->page;
}

}  // namespace quillet::compiler_objects
