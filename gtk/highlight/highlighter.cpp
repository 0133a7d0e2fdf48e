// Runs the embedded highlighter script in a pane.
#include "gtk/highlight/highlighter.h"

#include <memory>
#include <string>

#include "gtk/base/callback_guard.h"

namespace quillet::highlight {

// Declared extern because a const object at namespace scope would otherwise be local to this
// source file.
extern const char* const kHighlightScript;

namespace {

constexpr const char* kHighlightWorld = "quillet-highlight";

// Takes back ownership of the callback allocated in HighlightPage, so it is freed on every path.
void on_highlighted(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void(int)>> done(static_cast<std::function<void(int)>*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  int count = -1;
  // The count stays -1 when evaluation fails or the script's result is not a number.
  if (value && jsc_value_is_number(value)) count = jsc_value_to_int32(value);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  // The callback runs under the guard because an exception must not unwind through GLib's C
  // frames.
  if (*done) gtkutil::guarded_void("HighlightPage", [&] { (*done)(count); });
}

}  // namespace

void HighlightPage(WebKitWebView* view, const std::vector<objects::HitMark>& marks,
                   const objects::HighlightRequest& request, std::function<void(int)> done) {
  if (!view) return;
  std::string call = objects::HighlightCall(kHighlightScript, marks, request);
  // Moved to the heap because evaluation finishes after this function has returned; on_highlighted
  // deletes it.
  auto* callback = new std::function<void(int)>(std::move(done));
  webkit_web_view_evaluate_javascript(view, call.c_str(), static_cast<gssize>(call.size()), kHighlightWorld, nullptr,
                                      nullptr, &on_highlighted, callback);
}

}  // namespace quillet::highlight
