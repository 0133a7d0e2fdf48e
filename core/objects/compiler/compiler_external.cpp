// The compiler's root script object.
#include "core/objects/compiler/compiler_external.h"

#include <memory>

#include "core/objects/compiler/common_object.h"
#include "core/objects/compiler/control_bar_object.h"
#include "core/objects/compiler/project_object.h"
#include "core/objects/registry_object.h"

namespace quillet::compiler_objects {
namespace {

using T = CompilerExternal;
using scripting::Member;
using scripting::ObjectRef;
constexpr auto kGet = scripting::MemberKind::Get;
constexpr auto kMethod = scripting::MemberKind::Method;

// Each row ties a script name and an id to a C++ method; kGet rows are read as properties, kMethod
// rows are called. The ids are written out and do not follow the row order, so a row can move
// without changing its id.
constexpr scripting::MemberInfo kMembers[] = {
    Member<&T::Registry>("Registry", 202, kGet),
    Member<&T::Dialogs>("Dialogs", 203, kGet),
    Member<&T::ProcessMessages>("ProcessMessages", 205, kMethod),
    Member<&T::Common>("Common", 206, kGet),
    Member<&T::ControlBar>("ControlBar", 201, kGet),
    Member<&T::Project>("Project", 207, kGet),
    Member<&T::QuitApp>("QuitApp", 208, kMethod),
    Member<&T::LaunchGuide>("LaunchGuide", 209, kMethod),
    Member<&T::FocusPage>("FocusPage", 210, kMethod),
};

}  // namespace

std::span<const scripting::MemberInfo> CompilerExternal::MemberTable() { return kMembers; }

Result<ObjectRef> CompilerExternal::Registry() {
  // The slot is taken by reference, so the object made below lands in m_slots and the next read of
  // this root returns the same one.
  ObjectRef& slot = m_slots[kRegistry];
  if (!slot) slot = std::make_shared<objects::RegistryObject>(registry::SharedRegistry::Instance(), std::nullopt);
  return slot;
}

Result<ObjectRef> CompilerExternal::Dialogs() {
  ObjectRef& slot = m_slots[kDialogs];
  // CreateDialogs may return nullptr. The slot then stays empty, the script gets an error instead
  // of a null object, and the next read asks the host again.
  if (!slot) slot = m_host.CreateDialogs();
  if (!slot) return make_error(ErrorCode::Unsupported, "Dialogs object is not available");
  return slot;
}

Result<ObjectRef> CompilerExternal::Common() {
  ObjectRef& slot = m_slots[kCommon];
  if (!slot) slot = std::make_shared<CommonObject>(m_host);
  return slot;
}

Result<ObjectRef> CompilerExternal::ControlBar() {
  ObjectRef& slot = m_slots[kControlBar];
  if (!slot) slot = std::make_shared<ControlBarObject>(m_host);
  return slot;
}

Result<ObjectRef> CompilerExternal::Project() {
  ObjectRef& slot = m_slots[kProject];
  // Project is the one sub-object that also gets the runner: it starts compiles and asks whether
  // one is running. Roots built with the same runner therefore see the same compile.
  if (!slot) slot = std::make_shared<ProjectObject>(m_host, m_runner);
  return slot;
}

Status CompilerExternal::ProcessMessages() {
  m_host.ProcessMessages();
  return {};
}

Status CompilerExternal::QuitApp() {
  // Events already waiting are handled once before the program is told to end.
  m_host.ProcessMessages();
  m_host.QuitApp();
  return {};
}

Status CompilerExternal::LaunchGuide() {
  m_host.RunFile(m_host.Folders().app_guide_file);
  return {};
}

Status CompilerExternal::FocusPage() {
  m_host.FocusSettingsPage();
  return {};
}

}  // namespace quillet::compiler_objects
