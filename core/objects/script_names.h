// The names of the script-object mechanism that every object of this folder is written with.
#pragma once

#include "core/scripting/script_object.h"
#include "core/scripting/script_value.h"

namespace quillet::objects {

using scripting::Member;
using scripting::MemberInfo;
using scripting::MemberKind;
using scripting::ObjectRef;
using scripting::ScriptObject;
using scripting::ScriptValue;

}  // namespace quillet::objects
