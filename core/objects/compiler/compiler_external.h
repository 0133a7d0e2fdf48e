// ViewerExternal, compiler variant: the root object the compiler's pages read as
// window.external, a new one for every read.
#pragma once

#include <array>
#include <span>

#include "core/objects/compiler/compile_runner.h"
#include "core/objects/compiler/compiler_host.h"
#include "core/scripting/script_object.h"

namespace quillet::compiler_objects {

// Each root makes its sub-objects on first read and keeps them; roots never share them.
class CompilerExternal : public scripting::ScriptObject {
 public:
  // The host and the runner must outlive every root.
  CompilerExternal(CompilerHost& host, CompileRunner& runner) : m_host(host), m_runner(runner) {}

  std::string_view ClassName() const override { return "QuilletExternal"; }
  std::span<const scripting::MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const scripting::MemberInfo> MemberTable();

  Result<scripting::ObjectRef> Registry();
  Result<scripting::ObjectRef> Dialogs();
  Status ProcessMessages();
  Result<scripting::ObjectRef> Common();
  Result<scripting::ObjectRef> ControlBar();
  Result<scripting::ObjectRef> Project();
  Status QuitApp();
  // Opens the user guide book beside the program; whether it exists is not tested.
  Status LaunchGuide();
  // The keyboard goes to the settings page; the control bar and the page switcher call it after
  // one of their buttons was used.
  Status FocusPage();

 private:
  enum Slot { kRegistry, kDialogs, kCommon, kControlBar, kProject, kSlots };

  CompilerHost& m_host;
  CompileRunner& m_runner;
  std::array<scripting::ObjectRef, kSlots> m_slots;
};

}  // namespace quillet::compiler_objects
