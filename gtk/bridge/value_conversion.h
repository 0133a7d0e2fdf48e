// Conversion between the native objects' values and the bridge's wire values.
#pragma once

#include <cstdint>

#include "core/scripting/script_object.h"
#include "gtk/bridge/page_handles.h"
#include "gtk/bridge/wire.h"

namespace quillet::bridge {

// A value for a page: an object is held for `owner` and goes as its handle, but only to a page
// that is still served (`page_served`); otherwise it goes as nothing.
wire::Value ToWire(const scripting::ScriptValue& value, bool page_served, uint64_t owner, PageHandles& handles);

// A value from a page; a handle that is not the owner's becomes a null object.
scripting::ScriptValue FromWire(const wire::Value& value, uint64_t owner, const PageHandles& handles);

}  // namespace quillet::bridge
