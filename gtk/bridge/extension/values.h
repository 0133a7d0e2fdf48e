// Conversion between script values and the bridge's wire values.
#pragma once

#include <jsc/jsc.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "gtk/bridge/wire.h"

namespace quillet::bridge::extension {

struct ExtensionState;

// One argument, at `position`, of a call from a document of the frame, for the wire; nullopt when
// it cannot be sent: an exception is then pending in the context (the page's own conversion threw,
// or the text cannot travel), and nothing is sent.
std::optional<wire::Value> ToWire(ExtensionState& state, JSCValue* value, JSCContext* context, uint64_t frame_id,
                                  size_t position);

// A value from the wire as a script value of the context (new reference); an object becomes its
// wrapper in the frame's current document.
JSCValue* FromWire(ExtensionState& state, uint64_t frame_id, const wire::Value& value, JSCContext* context);

}  // namespace quillet::bridge::extension
