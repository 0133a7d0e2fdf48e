#include "gtk/bridge/extension/documents.h"

#include <webkit2/webkit-web-extension.h>

#include <limits>
#include <string_view>
#include <vector>

#include "gtk/bridge/extension/extension_state.h"
#include "gtk/bridge/extension/script_object.h"

namespace quillet::bridge::extension {
namespace {

// What a frame's callbacks are given: the extension's state and the frame, looked up afresh on
// every call, since a document's window can outlive its frame.
struct FrameKey {
  ExtensionState* state;
  uint64_t frame_id;
};

void free_frame_key(gpointer key) { delete static_cast<FrameKey*>(key); }

bool is_book_url(const std::vector<std::string>& schemes, std::string_view text) {
  for (const std::string& scheme : schemes)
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
bool document_in_book(FrameState& state, const std::vector<std::string>& schemes) {
  if (state.in_book >= 0) return state.in_book == 1;
  std::vector<std::string> lines = read_document_origins(state);
  bool in_book = !lines.empty();
  // Documents from disk have opaque origins in this engine: for them only addresses count.
  bool from_disk = in_book && g_ascii_strncasecmp(lines[0].c_str(), "file:", 5) == 0;
  for (size_t n = 0; in_book && n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (n == 0) state.address = line;
    bool opaque = line == "null";
    in_book = n == 1 ? !opaque || from_disk : is_book_url(schemes, line) || (opaque && from_disk);
  }
  state.in_book = in_book ? 1 : 0;
  return in_book;
}

// window.external: a new root object on every read.
JSCValue* external_getter_unguarded(gpointer user_data) {
  const FrameKey& key = *static_cast<FrameKey*>(user_data);
  ExtensionState& state = *key.state;
  JSCContext* context = jsc_context_get_current();
  auto frame = state.frames.find(key.frame_id);
  if (frame == state.frames.end() || !frame->second.context) return jsc_value_new_undefined(context);
  if (!document_in_book(frame->second, state.schemes)) return jsc_value_new_undefined(context);
  wire::Writer w;
  w.u8(static_cast<uint8_t>(wire::Op::NewRoot)).u64(frame->second.page_id).text(frame->second.address);
  std::string body;
  if (!state.connection.RoundTrip(w, body)) return jsc_value_new_undefined(context);
  wire::Reader r(body);
  if (r.u8() != 1) return ThrowError(context, r.text());
  wire::Value root = r.value();
  if (!r.ok() || root.tag != wire::Tag::Object) return jsc_value_new_undefined(context);
  return Wrap(state, key.frame_id, root, context);
}

JSCValue* external_getter(gpointer user_data) noexcept {
  try {
    return external_getter_unguarded(user_data);
  } catch (...) {
    return OutOfMemory(jsc_context_get_current());
  }
}

// A frame that goes takes its document's objects and its context with it.
void frame_gone_unguarded(const FrameKey& key) {
  ExtensionState& state = *key.state;
  auto found = state.frames.find(key.frame_id);
  if (found == state.frames.end()) return;
  state.instances.ReleaseFrame(key.frame_id, std::numeric_limits<uint64_t>::max(), state.connection);
  g_clear_object(&found->second.origin_getter);
  g_clear_object(&found->second.text_of);
  g_clear_object(&found->second.context);
  state.frames.erase(found);
}
void frame_gone(gpointer data, GObject*) noexcept {
  auto* key = static_cast<FrameKey*>(data);
  try {
    frame_gone_unguarded(*key);
  } catch (...) {
  }
  delete key;
}

void window_object_cleared_unguarded(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                                     ExtensionState& extension) {
  uint64_t frame_id = webkit_frame_get_id(frame);
  bool known = extension.frames.count(frame_id) != 0;
  FrameState& state = extension.frames[frame_id];
  if (!known) g_object_weak_ref(G_OBJECT(frame), frame_gone, new FrameKey{&extension, frame_id});
  ++state.generation;
  extension.instances.ReleaseFrame(frame_id, state.generation, extension.connection);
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
                                            G_CALLBACK(external_getter), nullptr, new FrameKey{&extension, frame_id},
                                            free_frame_key);
  g_object_unref(global);
}

void window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer data) noexcept {
  try {
    window_object_cleared_unguarded(world, page, frame, *static_cast<ExtensionState*>(data));
  } catch (...) {
  }
}

}  // namespace

void WatchDocuments(ExtensionState& state) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(window_object_cleared),
                   &state);
}

}  // namespace quillet::bridge::extension
