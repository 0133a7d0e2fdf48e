// ControlBarObject, compiler variant: present so that control-bar template pages run inside
// the compiler's preview; every method does nothing and every property reads false.
#pragma once

#include <span>

#include "core/scripting/script_object.h"

namespace quillet::compiler_objects {

class ControlBarObject : public scripting::ScriptObject {
 public:
  std::string_view ClassName() const override { return "ControlBarAutoObj"; }
  std::span<const scripting::MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const scripting::MemberInfo> MemberTable();

  Status Nothing() { return {}; }
  Result<bool> False() { return false; }
};

}  // namespace quillet::compiler_objects
