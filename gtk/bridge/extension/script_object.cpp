/*
 * Turns reads, writes and calls on a script object into round trips to the UI process. The
 * engine's property callbacks look the name up in the class's member table; a property read or
 * write goes straight on to invoke, while a method name yields a function whose later call does
 * so. Arguments pass through ToWire and the answer through FromWire, which comes back to Wrap when
 * the result is itself an object. Wrap and destroy_instance are the two ends of a wrapper's life:
 * one counts hand-outs, the other gives them back.
 */
#include "gtk/bridge/extension/script_object.h"

#include <memory>
#include <utility>
#include <vector>

#include "gtk/bridge/extension/extension_state.h"
#include "gtk/bridge/extension/values.h"

namespace quillet::bridge::extension {
namespace {

constexpr const char* kClassName = "QuilletObject";

// What the engine keeps in each wrapper.
struct Wrapped {
  ExtensionState* state;
  InstanceRef instance;
};

// Runs when the engine collects a wrapper.
void destroy_instance_unguarded(gpointer data) {
  auto* wrapped = static_cast<Wrapped*>(data);
  // Does nothing when ReleaseFrame or KillAll has already marked the instance dead, so its
  // hand-outs are not given back twice.
  Instances::Release(*wrapped->instance, wrapped->state->connection);
  wrapped->state->instances.Forget(wrapped->instance);
  // Drops only this reference: a method function the page has kept may still share the Instance.
  delete wrapped;
}

// Calls a member of inst; returns the result or throws the native error into the script.
JSCValue* invoke(ExtensionState& state, const InstanceRef& inst, int32_t dispid, uint8_t kind,
                 const std::vector<wire::Value>& args, JSCContext* context) {
  if (inst->dead) return ThrowError(context, "The object is no longer available");
  wire::Writer w;
  // The callers below pass kind 1 for a method call, 2 for a property read and 3 for a write, the
  // numbers the member tables use too.
  w.u8(static_cast<uint8_t>(wire::Op::Invoke)).u64(inst->page_id).u32(inst->handle).i32(dispid).u8(kind);
  w.u32(static_cast<uint32_t>(args.size()));
  for (const auto& a : args) w.value(a);
  // The program hangs up on a frame beyond the limit: refuse the call here, keeping the connection.
  if (w.frame().size() - wire::kFrameHeadSize > wire::kMaxFrame)
    return ThrowError(context, "The arguments are too large for this call");
  std::string body;
  // dead is read again because losing the connection runs KillAll, which can mark this instance
  // after the check at the top.
  if (!state.connection.RoundTrip(w, body, false))
    return ThrowError(context, inst->dead ? "The object is no longer available" : "The program is not available");
  wire::Reader r(body);
  if (r.u8() != 1) return ThrowError(context, r.text());
  wire::Value result = r.value();
  if (!r.ok()) return ThrowError(context, "Malformed reply");
  return FromWire(state, inst->frame_id, result, context);
}

struct MethodData {
  ExtensionState* state;
  // Shared, so that a function which outlives its wrapper can still read the dead flag.
  InstanceRef instance;
  int32_t dispid;
};

JSCValue* method_callback_unguarded(GPtrArray* args, gpointer user_data) {
  auto* data = static_cast<MethodData*>(user_data);
  JSCContext* context = jsc_context_get_current();
  std::vector<wire::Value> values;
  for (guint i = 0; args && i < args->len; ++i) {
    auto value =
        ToWire(*data->state, static_cast<JSCValue*>(g_ptr_array_index(args, i)), context, data->instance->frame_id, i);
    // Arguments are converted before invoke is reached, so one that fails means nothing of the
    // call is sent.
    if (!value) return jsc_value_new_undefined(context);  // the pending exception reaches the page
    values.push_back(std::move(*value));
  }
  return invoke(*data->state, data->instance, data->dispid, 1, values, context);
}

JSCValue* method_callback(GPtrArray* args, gpointer user_data) noexcept {
  try {
    return method_callback_unguarded(args, user_data);
  } catch (...) {
    return OutOfMemory(jsc_context_get_current());
  }
}

void free_method_data(gpointer p) { delete static_cast<MethodData*>(p); }

JSCValue* get_property_unguarded(JSCClass*, JSCContext* context, gpointer instance, const char* name) {
  const Wrapped& wrapped = *static_cast<Wrapped*>(instance);
  ExtensionState& state = *wrapped.state;
  const InstanceRef& inst = wrapped.instance;
  const ClassInfo* info = state.classes.Get(inst->class_id, state.connection);
  // Null tells the engine that the name is not handled here, and it goes on to the prototype
  // chain.
  if (!info) return nullptr;
  auto found = info->find(FoldName(name));
  if (found == info->end()) return nullptr;
  const MemberRows& rows = found->second;
  // A name that is both a property and a method reads as the property.
  if (rows.get.present) return invoke(state, inst, rows.get.dispid, 2, {}, context);
  if (rows.method.present)
    return jsc_value_new_function_variadic(context, name, G_CALLBACK(method_callback),
                                           new MethodData{&state, inst, rows.method.dispid}, free_method_data,
                                           JSC_TYPE_VALUE);
  return nullptr;
}

gboolean set_property_unguarded(JSCClass*, JSCContext* context, gpointer instance, const char* name, JSCValue* value) {
  const Wrapped& wrapped = *static_cast<Wrapped*>(instance);
  ExtensionState& state = *wrapped.state;
  const InstanceRef& inst = wrapped.instance;
  const ClassInfo* info = state.classes.Get(inst->class_id, state.connection);
  if (!info) return FALSE;
  auto found = info->find(FoldName(name));
  if (found == info->end() || !found->second.put.present) return FALSE;
  auto argument = ToWire(state, value, context, inst->frame_id, 0);
  // TRUE claims the write, so the engine does not go on to store the value on the script object
  // itself.
  if (!argument) return TRUE;  // the pending exception reaches the page
  JSCValue* ignored = invoke(state, inst, found->second.put.dispid, 3, {std::move(*argument)}, context);
  g_object_unref(ignored);
  return TRUE;
}

gboolean has_property_unguarded(JSCClass*, JSCContext*, gpointer instance, const char* name) {
  const Wrapped& wrapped = *static_cast<Wrapped*>(instance);
  ExtensionState& state = *wrapped.state;
  const ClassInfo* info = state.classes.Get(wrapped.instance->class_id, state.connection);
  // Any kind of row counts, so a name that can only be written is reported as present too.
  return info && info->count(FoldName(name)) ? TRUE : FALSE;
}

void destroy_instance(gpointer data) noexcept {
  try {
    destroy_instance_unguarded(data);
  } catch (...) {
  }
}
JSCValue* get_property(JSCClass* c, JSCContext* context, gpointer instance, const char* name) noexcept {
  try {
    return get_property_unguarded(c, context, instance, name);
  } catch (...) {
    return OutOfMemory(context);
  }
}
gboolean set_property(JSCClass* c, JSCContext* context, gpointer instance, const char* name, JSCValue* value) noexcept {
  try {
    return set_property_unguarded(c, context, instance, name, value);
  } catch (...) {
    return FALSE;
  }
}
gboolean has_property(JSCClass* c, JSCContext* context, gpointer instance, const char* name) noexcept {
  try {
    return has_property_unguarded(c, context, instance, name);
  } catch (...) {
    return FALSE;
  }
}

// The delete and enumerate slots stay null, so a for...in loop over a wrapper does not list the
// native member names.
JSCClassVTable g_vtable = {get_property, set_property, has_property, nullptr, nullptr,
                           nullptr,      nullptr,      nullptr,      nullptr};

}  // namespace

JSCValue* ThrowError(JSCContext* context, const std::string& message) {
  jsc_context_throw(context, message.c_str());
  return jsc_value_new_undefined(context);
}

JSCValue* OutOfMemory(JSCContext* context) { return ThrowError(context, "Out of memory"); }

JSCValue* Wrap(ExtensionState& state, uint64_t frame_id, const wire::Value& v, JSCContext* context) {
  auto frame = state.frames.find(frame_id);
  Instances::Live* live = state.instances.Find(v.handle);
  if (live && !live->instance->dead) {
    JSCValue* alive = jsc_weak_value_get_value(live->weak);
    // Null here means the object is gone but its entry is still in the table. The new wrapper made
    // below starts its own count, and the old one's finalizer gives back only what the old one
    // received.
    if (alive) {
      // Each arrival of a handle is one more hand-out to give back. A handle that arrives three
      // times while its wrapper lives takes received from 1 to 3, and a single release then
      // returns all 3.
      ++live->instance->received;
      return alive;
    }
  }
  if (frame == state.frames.end() || !frame->second.context) {
    // No context to live in: give the hand-out straight back.
    Instance orphan{v.handle, v.class_id, 1, 0, frame_id, 0, false};
    if (frame != state.frames.end()) orphan.page_id = frame->second.page_id;
    Instances::Release(orphan, state.connection);
    return jsc_value_new_undefined(context);
  }
  FrameState& document = frame->second;
  // The class belongs to the document's context, so it is registered once there and reused for the
  // document's later wrappers.
  if (!document.js_class)
    document.js_class = jsc_context_register_class(document.context, kClassName, nullptr, &g_vtable, destroy_instance);
  // The generation ties the wrapper to this document: ReleaseFrame picks out those with a lower
  // one when the frame has moved on.
  auto inst = std::make_shared<Instance>(
      Instance{v.handle, v.class_id, 1, document.page_id, frame_id, document.generation, false});
  // The engine holds the Wrapped from here on, and destroy_instance deletes it. The object is made
  // in the frame's document context, which need not be the context of the call.
  JSCValue* object = jsc_value_new_object(document.context, new Wrapped{&state, inst}, document.js_class);
  // Making the object may collect dead wrappers, whose finalizers erase their entries: Remember
  // looks the handle up again instead of trusting what was found before.
  state.instances.Remember(inst, object);
  return object;
}

}  // namespace quillet::bridge::extension
