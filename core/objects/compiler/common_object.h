// CommonObject, compiler variant: window.external.Common for the compiler's settings pages.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/objects/compiler/compiler_host.h"
#include "core/scripting/script_object.h"

namespace quillet::compiler_objects {

class CommonObject : public scripting::ScriptObject {
 public:
  explicit CommonObject(CompilerHost& host) : m_host(host) {}

  std::string_view ClassName() const override { return "CommonAutoObj"; }
  std::span<const scripting::MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const scripting::MemberInfo> MemberTable();

  Result<int32_t> AppWidth();
  Result<int32_t> AppHeight();
  Result<int32_t> AppLeft();
  Result<int32_t> AppTop();
  Result<std::string> AppQuestionBox(std::string title, std::string text);
  // The question before unsaved changes are lost, answered with Save, Don't Save or Cancel: "y",
  // "n" or "" as AppQuestionBox answers.
  Result<std::string> AppSaveQuestion(std::string title, std::string text);
  Status AppWarningBox(std::string title, std::string text);
  Result<std::string> AppProjDir();
  Result<std::string> AppCtrlBarTemplatesDir();
  Result<std::string> AppSearchBarTemplatesDir();
  Result<std::string> AppVersion();
  // The version the build gives the package ("0.1.0"), where AppVersion keeps its two-part form.
  Result<std::string> BuildVersion();
  Result<int32_t> RandomInt(int32_t range);
  Result<std::string> GetIndexFile(std::string dir);
  // Refills this object's list of sub-folders; the count.
  Result<int32_t> GetSubDirList(std::string dir);
  // Entry idx of the list (from 0), or "" outside it.
  Result<std::string> GetSubDir(int32_t idx);
  Result<std::string> GetDirNamePart(std::string dir);
  Result<std::string> PageTitle(std::string path);
  Result<bool> StrICompare(std::string a, std::string b);
  Result<std::string> GetColorForBG(std::string bg);
  Result<bool> DirExists(std::string dir);
  Result<bool> FileInDirExists(std::string path);
  Result<std::string> BackslashDir(std::string dir);
  Status ShowPopup(std::string url, int32_t left, int32_t top, int32_t width, int32_t height);
  Status HidePopup();

 private:
  CompilerHost& m_host;
  std::vector<std::string> m_sub_dirs;
};

}  // namespace quillet::compiler_objects
