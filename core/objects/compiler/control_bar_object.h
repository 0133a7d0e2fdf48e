// ControlBarObject, compiler variant: what control-bar template pages get inside the compiler's
// template preview. Its properties report the open project's control-bar settings as a book
// made from it would (the button flags, no left panel or search pane open, no bookmarks, speech
// present when the project shows its buttons); its methods change nothing, as there is no book
// to act on. It has the older member list (Contents...) as well as the book's (LeftPanel...,
// bookmarks), so templates written for either run in the preview.
#pragma once

#include <span>
#include <string>

#include "core/objects/compiler/compiler_host.h"
#include "core/scripting/script_object.h"

namespace quillet::compiler_objects {

class ControlBarObject : public scripting::ScriptObject {
 public:
  // The host must outlive the object.
  explicit ControlBarObject(CompilerHost& host) : m_host(host) {}

  std::string_view ClassName() const override { return "ControlBarAutoObj"; }
  std::span<const scripting::MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const scripting::MemberInfo> MemberTable();

  Status Nothing() { return {}; }
  Result<bool> False() { return false; }
  Result<bool> BackVisible() { return flag("Back"); }
  Result<bool> ForwardVisible() { return flag("Forward"); }
  Result<bool> LeftPanelVisible() { return flag("Contents"); }
  Result<bool> SearchVisible() { return flag("Search"); }
  Result<bool> PrintVisible() { return flag("Print"); }
  Result<bool> TextToSpeechVisible() { return flag("TextToSpeech"); }
  Result<bool> HomepageVisible() { return flag("Homepage"); }
  Result<bool> ReviewsVisible() { return flag("Reviews"); }
  Result<bool> ContactVisible() { return flag("Contact"); }
  Result<bool> QuilletVisible() { return flag("Quillet"); }
  // A book whose reader has a speech service; the preview shows the buttons the project asks for.
  Result<bool> SAPIAvailable() { return flag("TextToSpeech"); }
  Result<int32_t> BookmarkCount() { return 0; }
  Result<std::string> BookmarkTitle(int32_t) { return std::string(); }
  Result<std::string> BookmarkLocation(int32_t) { return std::string(); }
  Result<int32_t> BookmarkShownIndex() { return -1; }
  Result<int32_t> BookmarkAdd();
  Status BookmarkIndexed(int32_t idx);
  Status BookmarksMenu(int32_t, int32_t, int32_t, int32_t) { return {}; }

 private:
  // "ControlBar-<key>" is "1" in the open project, as the book reads its flags.
  bool flag(const char* key) { return m_host.OpenProject().GetParam("ControlBar", key) == "1"; }

  CompilerHost& m_host;
};

}  // namespace quillet::compiler_objects
