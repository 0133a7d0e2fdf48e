// The web-process side of the script bridge: defines window.external in book documents and
// forwards every member access to the UI process over the bridge socket, waiting for the answer.
// Runs on the web process's main thread only.
#include <JavaScriptCore/JavaScript.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gtk/bridge/wire.h"

extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef);

namespace {

namespace wire = quillet::bridge::wire;

constexpr const char* kClassName = "QuilletObject";
constexpr const char* kGcMessage = "quillet-bridge-gc";

// ---- Connection to the UI process --------------------------------------------------------------

int g_fd = -1;
std::string g_socket_path, g_token;  // from the initialization data, for connecting again
bool connect_to_program();

bool write_all(const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(g_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool read_exact(char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::recv(g_fd, out + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void drop_connection() {
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
}

bool exchange(wire::Writer& request, std::string& reply) {
  if (!write_all(request.frame())) return false;
  unsigned char head[4];
  if (!read_exact(reinterpret_cast<char*>(head), 4)) return false;
  uint32_t n = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
  if (n > wire::kMaxFrame) return false;
  reply.resize(n);
  return read_exact(reply.data(), n);
}

// Sends a request and reads its reply body; false when the UI process cannot be reached. A lost
// connection is made again; the request is then repeated only when it names no object of the
// old connection (may_repeat), as those died with it.
bool round_trip(wire::Writer& request, std::string& reply, bool may_repeat = true) {
  bool fresh = false;
  if (g_fd < 0) {
    if (!connect_to_program()) return false;
    fresh = true;
  }
  if (exchange(request, reply)) return true;
  drop_connection();
  if (fresh || !connect_to_program() || !may_repeat) return false;
  if (exchange(request, reply)) return true;
  drop_connection();
  return false;
}

// ---- Classes and instances ---------------------------------------------------------------------

struct MemberRow {
  int32_t dispid = 0;
  uint8_t argc = 0;
  bool present = false;
};
struct MemberRows {
  MemberRow method, get, put;
};
using ClassInfo = std::unordered_map<std::string, MemberRows>;
std::unordered_map<uint32_t, ClassInfo> g_classes;

std::string fold(const char* name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

const ClassInfo* class_info(uint32_t class_id) {
  auto found = g_classes.find(class_id);
  if (found != g_classes.end()) return &found->second;
  wire::Writer w;
  w.u8(static_cast<uint8_t>(wire::Op::ClassInfo)).u32(class_id);
  std::string body;
  if (!round_trip(w, body)) return nullptr;
  wire::Reader r(body);
  if (r.u8() != 1) return nullptr;
  ClassInfo info;
  for (uint32_t n = r.u32(), i = 0; i < n && r.ok(); ++i) {
    std::string name = fold(r.text().c_str());
    MemberRow row{r.i32(), 0, true};
    uint8_t k = r.u8();
    row.argc = r.u8();
    MemberRows& rows = info[name];
    (k == 1 ? rows.method : k == 2 ? rows.get : rows.put) = row;
  }
  if (!r.ok()) return nullptr;
  return &g_classes.emplace(class_id, std::move(info)).first->second;
}

// Per frame: its current document's script context and the generation of that document.
struct FrameState {
  uint64_t page_id = 0;
  JSCContext* context = nullptr;      // strong reference
  JSCValue* origin_getter = nullptr;  // strong; the window's own, taken before the document's scripts ran
  JSCValue* text_of = nullptr;        // strong; kTextOfSource in this document, once a call needed it
  JSCClass* js_class = nullptr;       // owned by the context; registered with the document's first object
  uint64_t generation = 0;
  int in_book = -1;                   // whether the document may have a root; -1 until first asked
  std::string address;                // the document's address when first asked
};
std::unordered_map<uint64_t, FrameState> g_frames;

// One page-side wrapper of a native handle. `received` counts the hand-outs it stands for, which
// the release gives back; `dead` once released (document gone or collected).
struct Instance {
  uint32_t handle = 0;
  uint32_t class_id = 0;
  uint32_t received = 0;
  uint64_t page_id = 0;
  uint64_t frame_id = 0;
  uint64_t generation = 0;
  bool dead = false;
};
using InstanceRef = std::shared_ptr<Instance>;
struct Live {
  InstanceRef instance;
  JSCWeakValue* weak = nullptr;
};
std::unordered_map<uint32_t, Live> g_live;  // handle -> newest wrapper

void send_release(Instance& inst) {
  if (inst.dead) return;
  inst.dead = true;
  if (g_fd < 0 || inst.received == 0) return;
  wire::Writer w;
  w.u8(static_cast<uint8_t>(wire::Op::Release)).u64(inst.page_id).u32(inst.handle).u32(inst.received);
  if (!write_all(w.frame())) drop_connection();
}

void forget(const InstanceRef& inst) {
  auto found = g_live.find(inst->handle);
  if (found != g_live.end() && found->second.instance == inst) {
    g_clear_object(&found->second.weak);
    g_live.erase(found);
  }
}

// Runs when the engine collects a wrapper.
void destroy_instance_unguarded(gpointer data) {
  auto* holder = static_cast<InstanceRef*>(data);
  send_release(**holder);
  forget(*holder);
  delete holder;
}

// Releases every wrapper of a frame's previous documents.
void release_frame(uint64_t frame_id, uint64_t current_generation) {
  std::vector<InstanceRef> doomed;
  for (auto& [handle, live] : g_live)
    if (live.instance->frame_id == frame_id && live.instance->generation < current_generation)
      doomed.push_back(live.instance);
  for (auto& inst : doomed) {
    send_release(*inst);
    forget(inst);
  }
}

JSCValue* throw_error(JSCContext* context, const std::string& message) {
  jsc_context_throw(context, message.c_str());
  return jsc_value_new_undefined(context);
}

JSCValue* wrap(const InstanceRef& parent_or_null, uint64_t frame_id, const wire::Value& v, JSCContext* context);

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
JSCValue* text_helper(JSCContext* context, uint64_t frame_id) {
  auto frame = g_frames.find(frame_id);
  bool own = frame != g_frames.end() && frame->second.context == context;
  if (own && frame->second.text_of) return JSC_VALUE(g_object_ref(frame->second.text_of));
  JSCValue* helper = jsc_context_evaluate(context, kTextOfSource, -1);
  if (own && helper) frame->second.text_of = JSC_VALUE(g_object_ref(helper));
  return helper;
}

// One argument for the wire; nullopt when it cannot be sent: an exception is then pending in
// the context (the page's own conversion threw, or the text cannot travel), and nothing is sent.
std::optional<wire::Value> to_wire(JSCValue* v, JSCContext* context, uint64_t frame_id, size_t position) {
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
    // Our own wrapper passed back as an argument is found by identity. (Asking the engine whether
    // an object is an instance of our class needs a global constructor of that name, and without
    // one the question leaves a TypeError pending, which the page got after the call.)
    if (jsc_value_is_object(v)) {
      for (auto& [handle, live] : g_live) {
        JSCValue* alive = live.weak ? jsc_weak_value_get_value(live.weak) : nullptr;
        bool same = alive == v;
        if (alive) g_object_unref(alive);
        if (same) {
          out.tag = wire::Tag::Object;
          out.handle = handle;
          return out;
        }
      }
    }
    // Anything else goes as its text, whole: NUL characters included.
    JSCValue* helper = text_helper(context, frame_id);
    if (!helper || !jsc_value_is_function(helper)) {
      g_clear_object(&helper);
      if (jsc_context_get_exception(context)) jsc_context_clear_exception(context);
      throw_error(context, "The arguments cannot be read");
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
      throw_error(context, "Argument " + std::to_string(position + 1) +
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

JSCValue* from_wire(const InstanceRef& parent, uint64_t frame_id, const wire::Value& v, JSCContext* context) {
  switch (v.tag) {
    case wire::Tag::Empty:
      return jsc_value_new_undefined(context);
    case wire::Tag::Bool:
      return jsc_value_new_boolean(context, v.b);
    case wire::Tag::Int:
      return jsc_value_new_number(context, v.i);
    case wire::Tag::Double:
      return jsc_value_new_number(context, v.d);
    case wire::Tag::Text: {
      GBytes* bytes = g_bytes_new(v.text.data(), v.text.size());
      JSCValue* s = jsc_value_new_string_from_bytes(context, bytes);
      g_bytes_unref(bytes);
      return s;
    }
    case wire::Tag::Object:
      return wrap(parent, frame_id, v, context);
  }
  return jsc_value_new_undefined(context);
}

// Calls a member of inst; returns the result or throws the native error into the script.
JSCValue* invoke(const InstanceRef& inst, int32_t dispid, uint8_t kind, const std::vector<wire::Value>& args,
                 JSCContext* context) {
  if (inst->dead) return throw_error(context, "The object is no longer available");
  wire::Writer w;
  w.u8(static_cast<uint8_t>(wire::Op::Invoke)).u64(inst->page_id).u32(inst->handle).i32(dispid).u8(kind);
  w.u32(static_cast<uint32_t>(args.size()));
  for (const auto& a : args) w.value(a);
  // The program hangs up on a frame beyond the limit: refuse the call here, keeping the connection.
  if (w.frame().size() - 4 > wire::kMaxFrame) return throw_error(context, "The arguments are too large for this call");
  std::string body;
  if (!round_trip(w, body, false))
    return throw_error(context, inst->dead ? "The object is no longer available" : "The program is not available");
  wire::Reader r(body);
  if (r.u8() != 1) return throw_error(context, r.text());
  wire::Value result = r.value();
  if (!r.ok()) return throw_error(context, "Malformed reply");
  return from_wire(inst, inst->frame_id, result, context);
}

struct MethodData {
  InstanceRef instance;
  int32_t dispid;
};

JSCValue* method_callback_unguarded(GPtrArray* args, gpointer user_data) {
  auto* data = static_cast<MethodData*>(user_data);
  JSCContext* context = jsc_context_get_current();
  std::vector<wire::Value> values;
  for (guint i = 0; args && i < args->len; ++i) {
    auto value = to_wire(static_cast<JSCValue*>(g_ptr_array_index(args, i)), context, data->instance->frame_id, i);
    if (!value) return jsc_value_new_undefined(context);  // the pending exception reaches the page
    values.push_back(std::move(*value));
  }
  return invoke(data->instance, data->dispid, 1, values, context);
}

// The engine's callbacks never let a C++ exception (out of memory) through: a failing member
// access becomes a script error, a failing notification is dropped.
JSCValue* out_of_memory(JSCContext* context) {
  return throw_error(context, "Out of memory");
}

JSCValue* method_callback(GPtrArray* args, gpointer user_data) noexcept {
  try {
    return method_callback_unguarded(args, user_data);
  } catch (...) {
    return out_of_memory(jsc_context_get_current());
  }
}

void free_method_data(gpointer p) {
  delete static_cast<MethodData*>(p);
}

JSCValue* get_property_unguarded(JSCClass*, JSCContext* context, gpointer instance, const char* name) {
  const InstanceRef& inst = *static_cast<InstanceRef*>(instance);
  const ClassInfo* info = class_info(inst->class_id);
  if (!info) return nullptr;
  auto found = info->find(fold(name));
  if (found == info->end()) return nullptr;
  const MemberRows& rows = found->second;
  if (rows.get.present) return invoke(inst, rows.get.dispid, 2, {}, context);
  if (rows.method.present)
    return jsc_value_new_function_variadic(context, name, G_CALLBACK(method_callback),
                                           new MethodData{inst, rows.method.dispid}, free_method_data, JSC_TYPE_VALUE);
  return nullptr;
}

gboolean set_property_unguarded(JSCClass*, JSCContext* context, gpointer instance, const char* name, JSCValue* value) {
  const InstanceRef& inst = *static_cast<InstanceRef*>(instance);
  const ClassInfo* info = class_info(inst->class_id);
  if (!info) return FALSE;
  auto found = info->find(fold(name));
  if (found == info->end() || !found->second.put.present) return FALSE;
  auto argument = to_wire(value, context, inst->frame_id, 0);
  if (!argument) return TRUE;  // the pending exception reaches the page
  JSCValue* ignored = invoke(inst, found->second.put.dispid, 3, {std::move(*argument)}, context);
  g_object_unref(ignored);
  return TRUE;
}

gboolean has_property_unguarded(JSCClass*, JSCContext*, gpointer instance, const char* name) {
  const InstanceRef& inst = *static_cast<InstanceRef*>(instance);
  const ClassInfo* info = class_info(inst->class_id);
  return info && info->count(fold(name)) ? TRUE : FALSE;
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
    return out_of_memory(context);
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

JSCClassVTable g_vtable = {get_property, set_property, has_property, nullptr, nullptr,
                           nullptr,      nullptr,      nullptr,      nullptr};

// The wrapper for a handle: the live one when the page still has it, so one native object is one
// script object; otherwise a new one in the frame's current context.
JSCValue* wrap(const InstanceRef&, uint64_t frame_id, const wire::Value& v, JSCContext* context) {
  auto frame = g_frames.find(frame_id);
  auto found = g_live.find(v.handle);
  if (found != g_live.end() && !found->second.instance->dead) {
    JSCValue* alive = jsc_weak_value_get_value(found->second.weak);
    if (alive) {
      ++found->second.instance->received;
      return alive;
    }
  }
  if (frame == g_frames.end() || !frame->second.context) {
    // No context to live in: give the hand-out straight back.
    Instance orphan{v.handle, v.class_id, 1, 0, frame_id, 0, false};
    if (frame != g_frames.end()) orphan.page_id = frame->second.page_id;
    send_release(orphan);
    return jsc_value_new_undefined(context);
  }
  if (!frame->second.js_class)
    frame->second.js_class =
        jsc_context_register_class(frame->second.context, kClassName, nullptr, &g_vtable, destroy_instance);
  auto inst = std::make_shared<Instance>(
      Instance{v.handle, v.class_id, 1, frame->second.page_id, frame_id, frame->second.generation, false});
  JSCValue* object = jsc_value_new_object(frame->second.context, new InstanceRef(inst), frame->second.js_class);
  // Making the object may collect dead wrappers, whose finalizers erase their entries: look the
  // handle up again instead of trusting the iterator found before.
  if (auto stale = g_live.find(v.handle); stale != g_live.end()) {
    g_clear_object(&stale->second.weak);
    g_live.erase(stale);
  }
  g_live[v.handle] = Live{inst, jsc_weak_value_new(object)};
  return object;
}

std::vector<std::string> g_schemes;  // documents with these schemes get window.external

bool is_book_url(std::string_view text) {
  for (const std::string& scheme : g_schemes)
    if (text.size() > scheme.size() && text[scheme.size()] == ':' &&
        g_ascii_strncasecmp(text.data(), scheme.c_str(), scheme.size()) == 0)
      return true;
  return false;
}

// Reads what a page cannot change: `location` and its members are unforgeable, and the origin
// comes from the window's own getter, taken before the document's scripts ran (a page may replace
// `self.origin`). No script of ours runs here, so the page's built-ins do not matter either.
// The lines are the document's address, its origin and its ancestors' origins.
std::vector<std::string> read_document_origins(const FrameState& state) {
  std::vector<std::string> lines;
  JSCContext* context = state.context;
  auto text_of = [&](JSCValue* value) {
    if (value && jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      lines.emplace_back(text);
      g_free(text);
      return true;
    }
    return false;
  };
  JSCValue* global = jsc_context_get_global_object(context);
  JSCValue* location = jsc_value_object_get_property(global, "location");
  JSCValue* href = location ? jsc_value_object_get_property(location, "href") : nullptr;
  JSCValue* origin = state.origin_getter && jsc_value_is_function(state.origin_getter)
                         ? jsc_value_function_call(state.origin_getter, G_TYPE_NONE)
                         : nullptr;
  JSCValue* ancestors = location ? jsc_value_object_get_property(location, "ancestorOrigins") : nullptr;
  bool complete = text_of(href) && text_of(origin) && ancestors && jsc_value_is_object(ancestors);
  for (guint i = 0; complete; ++i) {
    JSCValue* ancestor = jsc_value_object_get_property_at_index(ancestors, i);
    bool more = ancestor && !jsc_value_is_undefined(ancestor);
    if (more) complete = text_of(ancestor);
    g_clear_object(&ancestor);
    if (!more) break;
  }
  for (JSCValue* value : {ancestors, origin, href, location, global})
    if (value) g_object_unref(value);
  if (jsc_context_get_exception(context)) {
    jsc_context_clear_exception(context);
    complete = false;
  }
  if (!complete) lines.clear();
  return lines;
}

// Whether the frame's current document may have a root: its own address and every ancestor's are
// in the book, and its origin is not opaque (a sandboxed frame). Read when the document first
// asks: while its window is being set up, the frame's address is not yet the new document's.
// (A script world of our own for this would cost every document of every frame a second global
// object: the engine makes one in each world the extension holds as the document commits.)
bool document_in_book(FrameState& state) {
  if (state.in_book >= 0) return state.in_book == 1;
  std::vector<std::string> lines = read_document_origins(state);
  bool in_book = !lines.empty();
  // Documents from disk have opaque origins in this engine: for them only addresses count.
  bool from_disk = in_book && g_ascii_strncasecmp(lines[0].c_str(), "file:", 5) == 0;
  for (size_t n = 0; in_book && n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (n == 0) state.address = line;
    bool opaque = line == "null";
    in_book = n == 1 ? !opaque || from_disk : is_book_url(line) || (opaque && from_disk);
  }
  state.in_book = in_book ? 1 : 0;
  return in_book;
}

// window.external: a new root object on every read.
JSCValue* external_getter_unguarded(gpointer user_data) {
  uint64_t frame_id = GPOINTER_TO_SIZE(user_data);
  JSCContext* context = jsc_context_get_current();
  auto frame = g_frames.find(frame_id);
  if (frame == g_frames.end() || !frame->second.context) return jsc_value_new_undefined(context);
  if (!document_in_book(frame->second)) return jsc_value_new_undefined(context);
  wire::Writer w;
  w.u8(static_cast<uint8_t>(wire::Op::NewRoot)).u64(frame->second.page_id).text(frame->second.address);
  std::string body;
  if (!round_trip(w, body)) return jsc_value_new_undefined(context);
  wire::Reader r(body);
  if (r.u8() != 1) return throw_error(context, r.text());
  wire::Value root = r.value();
  if (!r.ok() || root.tag != wire::Tag::Object) return jsc_value_new_undefined(context);
  return wrap(nullptr, frame_id, root, context);
}

JSCValue* external_getter(gpointer user_data) noexcept {
  try {
    return external_getter_unguarded(user_data);
  } catch (...) {
    return out_of_memory(jsc_context_get_current());
  }
}


// A frame that goes takes its document's objects and its context with it.
void frame_gone_unguarded(gpointer data, GObject*) {
  uint64_t frame_id = GPOINTER_TO_SIZE(data);
  auto found = g_frames.find(frame_id);
  if (found == g_frames.end()) return;
  release_frame(frame_id, std::numeric_limits<uint64_t>::max());
  g_clear_object(&found->second.origin_getter);
  g_clear_object(&found->second.text_of);
  g_clear_object(&found->second.context);
  g_frames.erase(found);
}
void frame_gone(gpointer data, GObject* frame) noexcept {
  try {
    frame_gone_unguarded(data, frame);
  } catch (...) {
  }
}

void window_object_cleared_unguarded(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  uint64_t frame_id = webkit_frame_get_id(frame);
  bool known = g_frames.count(frame_id) != 0;
  FrameState& state = g_frames[frame_id];
  if (!known) g_object_weak_ref(G_OBJECT(frame), frame_gone, GSIZE_TO_POINTER(frame_id));
  ++state.generation;
  release_frame(frame_id, state.generation);
  g_clear_object(&state.origin_getter);
  g_clear_object(&state.text_of);
  g_clear_object(&state.context);
  state.js_class = nullptr;
  state.in_book = -1;
  state.address.clear();
  state.page_id = webkit_web_page_get_id(page);
  // Every document gets the accessor; whether it yields an object is decided on each read.
  state.context = webkit_frame_get_js_context_for_script_world(frame, world);
  state.origin_getter = jsc_context_evaluate(state.context, "Object.getOwnPropertyDescriptor(self, 'origin').get", -1);
  if (jsc_context_get_exception(state.context)) jsc_context_clear_exception(state.context);
  JSCValue* global = jsc_context_get_global_object(state.context);
  jsc_value_object_define_property_accessor(global, "external", JSC_VALUE_PROPERTY_CONFIGURABLE, JSC_TYPE_VALUE,
                                            G_CALLBACK(external_getter), nullptr, GSIZE_TO_POINTER(frame_id), nullptr);
  g_object_unref(global);
}

gboolean user_message_received_unguarded(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kGcMessage) != 0) return FALSE;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef global = webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(page));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (global) JSSynchronousGarbageCollectForDebugging(global);
  webkit_user_message_send_reply(message, webkit_user_message_new(kGcMessage, nullptr));
  return TRUE;
}

void window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer data) noexcept {
  try {
    window_object_cleared_unguarded(world, page, frame, data);
  } catch (...) {
  }
}
gboolean user_message_received(WebKitWebPage* page, WebKitUserMessage* message, gpointer data) noexcept {
  try {
    return user_message_received_unguarded(page, message, data);
  } catch (...) {
    return FALSE;
  }
}

void page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(user_message_received), nullptr);
}

// Connects and proves the token. Objects handed out over an earlier connection died with it.
bool connect_to_program() {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (g_socket_path.empty() || g_socket_path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, g_socket_path.c_str(), g_socket_path.size() + 1);
  for (auto& [handle, live] : g_live) {
    live.instance->dead = true;
    g_clear_object(&live.weak);
  }
  g_live.clear();
  g_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (g_fd < 0) return false;
  if (::connect(g_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return drop_connection(), false;
  wire::Writer hello;
  hello.u8(static_cast<uint8_t>(wire::Op::Hello)).text(g_token).u32(static_cast<uint32_t>(::getpid()));
  std::string reply;
  if (!exchange(hello, reply) || reply.empty() || reply[0] != 1) return drop_connection(), false;
  return true;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* user_data) {
  const char* path = nullptr;
  const char* token = nullptr;
  GVariantIter* schemes = nullptr;
  if (!user_data || !g_variant_is_of_type(const_cast<GVariant*>(user_data), G_VARIANT_TYPE("(ssas)"))) return;
  g_variant_get(const_cast<GVariant*>(user_data), "(&s&sas)", &path, &token, &schemes);
  const char* scheme = nullptr;
  while (g_variant_iter_next(schemes, "&s", &scheme)) g_schemes.emplace_back(scheme);
  g_variant_iter_free(schemes);
  g_socket_path = path;
  g_token = token;
  // Later reads of window.external try again when the program cannot be reached now.
  if (!connect_to_program()) g_warning("quillet bridge: cannot reach the program at %s", path);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(window_object_cleared),
                   nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(page_created), nullptr);
}
