// The page-reading script and its answer.
#include "gtk/speech/page_text.h"

#include <memory>
#include <string>

#include "gtk/base/callback_guard.h"

namespace quillet::speech {
namespace {

// Runs in a world of its own, so page scripts cannot change what it sees of the document beyond
// the document itself. No body (an XML or plain document without one) gives null.
constexpr const char* kReadPageScript =
    "(function () {"
    "  var body = document.body;"
    "  if (!body) return null;"
    "  var selection = window.getSelection();"
    "  return { selection: selection ? selection.toString() : '', body: body.innerText || '' };"
    "})()";
constexpr const char* kReaderWorld = "quillet-reader";

std::string text_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (value && jsc_value_is_string(value)) {
    char* chars = jsc_value_to_string(value);
    text = chars ? chars : "";
    g_free(chars);
  }
  if (value) g_object_unref(value);
  return text;
}

void on_page_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void(objects::PageText)>> done(
      static_cast<std::function<void(objects::PageText)>*>(data));
  gtkutil::guarded_void("ReadPageText", [&] {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) g_error_free(error);
    if (!value) return;
    if (jsc_value_is_object(value))
      (*done)(objects::PageText{text_property(value, "selection"), text_property(value, "body")});
    g_object_unref(value);
  });
}

}  // namespace

void ReadPageText(WebKitWebView* view, std::function<void(objects::PageText)> done) {
  if (!view) return;
  auto* callback = new std::function<void(objects::PageText)>(std::move(done));
  webkit_web_view_evaluate_javascript(view, kReadPageScript, -1, kReaderWorld, nullptr, nullptr, &on_page_read,
                                      callback);
}

}  // namespace quillet::speech
