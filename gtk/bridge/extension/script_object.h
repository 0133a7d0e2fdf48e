// The script class of the native objects: member access on a wrapper becomes a call to the UI
// process, whose answer (or error) the page gets as the access's result.
#pragma once

#include <jsc/jsc.h>

#include <cstdint>
#include <string>

#include "gtk/bridge/wire.h"

namespace quillet::bridge::extension {

struct ExtensionState;

// Throws `message` into the script and gives the value the callback returns with it.
JSCValue* ThrowError(JSCContext* context, const std::string& message);

// The wrapper for a handle (new reference): the live one when the page still has it, so one
// native object is one script object; otherwise a new one in the frame's current document.
JSCValue* Wrap(ExtensionState& state, uint64_t frame_id, const wire::Value& value, JSCContext* context);

// The engine's callbacks never let a C++ exception (out of memory) through: a failing member
// access becomes a script error, a failing notification is dropped.
JSCValue* OutOfMemory(JSCContext* context);

}  // namespace quillet::bridge::extension
