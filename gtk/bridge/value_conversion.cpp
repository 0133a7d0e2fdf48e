/*
 * Translates values between the native objects' ScriptValue and the tagged wire form, one function
 * for each direction. Plain values are copied; an object leaves as a handle held in the page's
 * table under its owner and comes back by looking that handle up under the same owner.
 */
#include "gtk/bridge/value_conversion.h"

namespace quillet::bridge {

using scripting::ScriptValue;

// A null object also leaves as Empty, so the page cannot tell it from no value.
wire::Value ToWire(const ScriptValue& v, bool page_served, uint64_t owner, PageHandles& handles) {
  wire::Value out;
  switch (v.type()) {
    case ScriptValue::Type::Empty: break;
    case ScriptValue::Type::Bool:
      out.tag = wire::Tag::Bool;
      out.b = v.as_bool();
      break;
    case ScriptValue::Type::Int:
      out.tag = wire::Tag::Int;
      out.i = v.as_int();
      break;
    case ScriptValue::Type::Double:
      out.tag = wire::Tag::Double;
      out.d = v.as_double();
      break;
    case ScriptValue::Type::Text:
      out.tag = wire::Tag::Text;
      out.text = v.as_text();
      break;
    case ScriptValue::Type::Object:
      // Objects only go to pages still served; a page detached during the call gets nothing.
      if (v.as_object() && page_served) {
        out.tag = wire::Tag::Object;
        out.class_id = handles.ClassId(v.as_object());
        out.handle = handles.table().Hold(v.as_object(), owner);
      }
      break;
  }
  return out;
}

ScriptValue FromWire(const wire::Value& v, uint64_t owner, const PageHandles& handles) {
  switch (v.tag) {
    case wire::Tag::Empty: return {};
    case wire::Tag::Bool: return ScriptValue(v.b);
    case wire::Tag::Int: return ScriptValue(v.i);
    case wire::Tag::Double: return ScriptValue(v.d);
    case wire::Tag::Text: return ScriptValue(v.text);
    // Only the handle counts here; the class id a page sends back is ignored.
    case wire::Tag::Object: return ScriptValue(handles.table().Lookup(v.handle, owner));
  }
  // Reached by a tag outside the enum, which Reader can leave in a value it failed on.
  return {};
}

}  // namespace quillet::bridge
