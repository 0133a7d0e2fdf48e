#include "gtk/bridge/extension/values.h"

#include <cmath>
#include <limits>
#include <string>

#include "gtk/bridge/extension/extension_state.h"
#include "gtk/bridge/extension/script_object.h"

namespace quillet::bridge::extension {
namespace {

// Turns a value into text the way the page itself would (String(value)), and says whether that
// text can travel: UTF-16 with an unpaired surrogate has no UTF-8 form, and would otherwise lose
// the surrogate on its way. The result is the text, or null for such a text. One per context,
// made on its first use; a page that replaces String only changes what its own calls carry.
constexpr const char* kTextOfSource = R"((function (value) {
  var text = String(value);
  for (var i = 0, n = text.length; i < n; i++) {
    var c = text[i];
    if (c >= '\uD800' && c <= '\uDBFF') {
      var next = text[i + 1];
      if (next >= '\uDC00' && next <= '\uDFFF') { i++; continue; }
      return null;
    }
    if (c >= '\uDC00' && c <= '\uDFFF') return null;
  }
  return text;
}))";

// The helper of the calling context (new reference): kept by the frame for its current document,
// made afresh for a call from another frame's document.
JSCValue* text_helper(Frames& frames, JSCContext* context, uint64_t frame_id) {
  auto frame = frames.find(frame_id);
  bool own = frame != frames.end() && frame->second.context == context;
  if (own && frame->second.text_of) return JSC_VALUE(g_object_ref(frame->second.text_of));
  JSCValue* helper = jsc_context_evaluate(context, kTextOfSource, -1);
  if (own && helper) frame->second.text_of = JSC_VALUE(g_object_ref(helper));
  return helper;
}

}  // namespace

std::optional<wire::Value> ToWire(ExtensionState& state, JSCValue* v, JSCContext* context, uint64_t frame_id,
                                  size_t position) {
  wire::Value out;
  if (jsc_value_is_undefined(v) || jsc_value_is_null(v)) return out;
  if (jsc_value_is_boolean(v)) {
    out.tag = wire::Tag::Bool;
    out.b = jsc_value_to_boolean(v);
  } else if (jsc_value_is_number(v)) {
    double d = jsc_value_to_double(v);
    if (std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()) {
      out.tag = wire::Tag::Int;
      out.i = static_cast<int32_t>(d);
    } else {
      out.tag = wire::Tag::Double;
      out.d = d;
    }
  } else {
    if (jsc_value_is_object(v)) {
      if (auto handle = state.instances.HandleOf(v)) {
        out.tag = wire::Tag::Object;
        out.handle = *handle;
        return out;
      }
    }
    // Anything else goes as its text, whole: NUL characters included.
    JSCValue* helper = text_helper(state.frames, context, frame_id);
    if (!helper || !jsc_value_is_function(helper)) {
      g_clear_object(&helper);
      if (jsc_context_get_exception(context)) jsc_context_clear_exception(context);
      ThrowError(context, "The arguments cannot be read");
      return std::nullopt;
    }
    JSCValue* text = jsc_value_function_call(helper, JSC_TYPE_VALUE, v, G_TYPE_NONE);
    g_object_unref(helper);
    if (jsc_context_get_exception(context)) {
      g_clear_object(&text);
      return std::nullopt;
    }
    if (!text || !jsc_value_is_string(text)) {
      g_clear_object(&text);
      ThrowError(context, "Argument " + std::to_string(position + 1) +
                              " is text with an unpaired surrogate (half of a UTF-16 pair), which cannot be passed on");
      return std::nullopt;
    }
    GBytes* bytes = jsc_value_to_string_as_bytes(text);
    g_object_unref(text);
    gsize size = 0;
    const char* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    out.tag = wire::Tag::Text;
    out.text.assign(data ? data : "", size);
    if (bytes) g_bytes_unref(bytes);
  }
  return out;
}

JSCValue* FromWire(ExtensionState& state, uint64_t frame_id, const wire::Value& v, JSCContext* context) {
  switch (v.tag) {
    case wire::Tag::Empty: return jsc_value_new_undefined(context);
    case wire::Tag::Bool: return jsc_value_new_boolean(context, v.b);
    case wire::Tag::Int: return jsc_value_new_number(context, v.i);
    case wire::Tag::Double: return jsc_value_new_number(context, v.d);
    case wire::Tag::Text: {
      GBytes* bytes = g_bytes_new(v.text.data(), v.text.size());
      JSCValue* s = jsc_value_new_string_from_bytes(context, bytes);
      g_bytes_unref(bytes);
      return s;
    }
    case wire::Tag::Object: return Wrap(state, frame_id, v, context);
  }
  return jsc_value_new_undefined(context);
}

}  // namespace quillet::bridge::extension
