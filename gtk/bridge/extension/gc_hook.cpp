/*
 * Connects a handler to each page as it is created, which runs a collection in the page's main
 * frame when asked and replies once that has returned.
 */
#include "gtk/bridge/extension/gc_hook.h"

#include <JavaScriptCore/JavaScript.h>

#include "gtk/bridge/wire.h"

extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef);

namespace quillet::bridge::extension {
namespace {

gboolean user_message_received_unguarded(WebKitWebPage* page, WebKitUserMessage* message) {
  // FALSE leaves a message that is not ours to the signal's other handlers.
  if (g_strcmp0(webkit_user_message_get_name(message), wire::kGcMessage) != 0) return FALSE;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef global = webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(page));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (global) JSSynchronousGarbageCollectForDebugging(global);
  // Sent after the collection, and also when the frame had no context to collect in, so the sender
  // gets its reply either way.
  webkit_user_message_send_reply(message, webkit_user_message_new(wire::kGcMessage, nullptr));
  return TRUE;
}

gboolean user_message_received(WebKitWebPage* page, WebKitUserMessage* message, gpointer) noexcept {
  try {
    return user_message_received_unguarded(page, message);
  } catch (...) {
    return FALSE;
  }
}

void page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(user_message_received), nullptr);
}

}  // namespace

void AnswerGcRequests(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(page_created), nullptr);
}

}  // namespace quillet::bridge::extension
