// CommonObject, compiler variant.
#include "core/objects/compiler/common_object.h"

#include <random>

#include "core/compiler/file_dir_procs.h"
#include "core/objects/compiler/folder_services.h"
#include "core/project/app_folders.h"

namespace quillet::compiler_objects {
namespace {

using T = CommonObject;
using scripting::Member;
// Answers the settings pages' calls on window.external.Common. The table ties script names and
// numbers to member functions, which mostly pass the call on to the host, the folder helpers or
// the file checks. The object's own state is the list of sub-folders: GetSubDirList fills it and
// GetSubDir reads it by index, so a script must call them in that order.
constexpr auto kGet = scripting::MemberKind::Get;
constexpr auto kMethod = scripting::MemberKind::Method;

// Each row binds a member function under a script name, a number and a kind. The kGet rows take no
// arguments; a kMethod row may also take none, as HidePopup does. The numbers are written out and
// skip 219, so they don't follow from a row's place in the table.
constexpr scripting::MemberInfo kMembers[] = {
    Member<&T::AppWidth>("AppWidth", 201, kGet),
    Member<&T::AppHeight>("AppHeight", 202, kGet),
    Member<&T::AppLeft>("AppLeft", 203, kGet),
    Member<&T::AppTop>("AppTop", 204, kGet),
    Member<&T::AppQuestionBox>("AppQuestionBox", 205, kMethod),
    Member<&T::AppProjDir>("AppProjDir", 206, kGet),
    Member<&T::RandomInt>("RandomInt", 207, kMethod),
    Member<&T::GetIndexFile>("GetIndexFile", 208, kMethod),
    Member<&T::GetSubDirList>("GetSubDirList", 209, kMethod),
    Member<&T::GetSubDir>("GetSubDir", 210, kMethod),
    Member<&T::GetDirNamePart>("GetDirNamePart", 211, kMethod),
    Member<&T::AppCtrlBarTemplatesDir>("AppCtrlBarTemplatesDir", 212, kGet),
    Member<&T::AppSearchBarTemplatesDir>("AppSearchBarTemplatesDir", 213, kGet),
    Member<&T::StrICompare>("StrICompare", 214, kMethod),
    Member<&T::GetColorForBG>("GetColorForBG", 215, kMethod),
    Member<&T::DirExists>("DirExists", 216, kMethod),
    Member<&T::FileInDirExists>("FileInDirExists", 217, kMethod),
    Member<&T::BackslashDir>("BackslashDir", 218, kMethod),
    Member<&T::AppWarningBox>("AppWarningBox", 220, kMethod),
    Member<&T::AppVersion>("AppVersion", 221, kGet),
    Member<&T::ShowPopup>("ShowPopup", 222, kMethod),
    Member<&T::HidePopup>("HidePopup", 223, kMethod),
    Member<&T::BuildVersion>("BuildVersion", 224, kGet),
    Member<&T::AppSaveQuestion>("AppSaveQuestion", 225, kMethod),
    Member<&T::PageTitle>("PageTitle", 226, kMethod),
};

}  // namespace

std::span<const scripting::MemberInfo> CommonObject::MemberTable() { return kMembers; }

// The four getters each ask the host for the rectangle again, so a script that reads all four
// makes four separate requests.
Result<int32_t> CommonObject::AppWidth() { return m_host.AppRect().width; }
Result<int32_t> CommonObject::AppHeight() { return m_host.AppRect().height; }
Result<int32_t> CommonObject::AppLeft() { return m_host.AppRect().left; }
Result<int32_t> CommonObject::AppTop() { return m_host.AppRect().top; }

Result<std::string> CommonObject::AppQuestionBox(std::string title, std::string text) {
  // Leaving out the third argument takes the host's default buttons; AppSaveQuestion uses the same
  // call with the Save and Don't Save set.
  return m_host.QuestionBox(title, text);
}

Result<std::string> CommonObject::AppSaveQuestion(std::string title, std::string text) {
  return m_host.QuestionBox(title, text, QuestionButtons::SaveDiscard);
}

Status CommonObject::AppWarningBox(std::string title, std::string text) {
  // The host's warning box reports nothing back, so the script always gets success.
  m_host.WarningBox(title, text);
  return {};
}

Result<std::string> CommonObject::AppProjDir() { return m_host.Folders().app_proj_dir; }
Result<std::string> CommonObject::AppCtrlBarTemplatesDir() { return m_host.Folders().app_ctrl_bar_templates_dir; }
Result<std::string> CommonObject::AppSearchBarTemplatesDir() { return m_host.Folders().app_search_bar_templates_dir; }
Result<std::string> CommonObject::AppVersion() { return project::AppVersion(); }
Result<std::string> CommonObject::BuildVersion() { return std::string(QUILLET_VERSION); }

// A range of 0 or below has no numbers to draw from: 0.
Result<int32_t> CommonObject::RandomInt(int32_t range) {
  // Without this check a range of 0 would ask the distribution for numbers from 0 to -1, which the
  // standard library leaves undefined.
  if (range <= 0) return 0;
  // Seeded once, at the first call that gets here, and shared by all objects of this class; later
  // calls continue the same sequence.
  static std::mt19937 generator{std::random_device{}()};
  // Both bounds are included, hence range - 1: a range of 6 gives 0 to 5.
  return std::uniform_int_distribution<int32_t>(0, range - 1)(generator);
}

// The namespace must be spelled out: inside the class the bare name finds this member first, and
// it would call itself without end. The same holds for the other helpers below that share a
// member's name.
Result<std::string> CommonObject::GetIndexFile(std::string dir) { return compiler_objects::GetIndexFile(dir); }

Result<int32_t> CommonObject::GetSubDirList(std::string dir) {
  // The new list replaces the old one, so indexes from an earlier call no longer apply.
  m_sub_dirs = ListSubDirs(dir);
  return static_cast<int32_t>(m_sub_dirs.size());
}

Result<std::string> CommonObject::GetSubDir(int32_t idx) {
  // After a count of 3, indexes 0 to 2 give entries while -1 and 3 give "". Before the first
  // GetSubDirList every index gives "".
  if (idx < 0 || static_cast<size_t>(idx) >= m_sub_dirs.size()) return std::string();
  return m_sub_dirs[static_cast<size_t>(idx)];
}

Result<std::string> CommonObject::GetDirNamePart(std::string dir) { return compiler_objects::GetDirNamePart(dir); }

Result<std::string> CommonObject::PageTitle(std::string path) { return compiler_objects::PageTitle(path); }
Result<bool> CommonObject::StrICompare(std::string a, std::string b) { return compiler_objects::StrICompare(a, b); }
Result<std::string> CommonObject::GetColorForBG(std::string bg) { return compiler_objects::GetColorForBG(bg); }
// An empty name is answered with false before the disk is asked; FileInDirExists does the same.
Result<bool> CommonObject::DirExists(std::string dir) { return !dir.empty() && compiler::DirectoryExists(dir); }
Result<bool> CommonObject::FileInDirExists(std::string path) { return !path.empty() && compiler::FileExists(path); }
Result<std::string> CommonObject::BackslashDir(std::string dir) { return compiler_objects::BackslashDir(dir); }

Status CommonObject::ShowPopup(std::string url, int32_t left, int32_t top, int32_t width, int32_t height) {
  m_host.ShowPopup(url, left, top, width, height);
  return {};
}

Status CommonObject::HidePopup() {
  m_host.HidePopup();
  return {};
}

}  // namespace quillet::compiler_objects
