// The web-process side of the script bridge: defines window.external in book documents and
// forwards every member access to the UI process over the bridge socket, waiting for the answer.
// Runs on the web process's main thread only.
#include <webkit2/webkit-web-extension.h>

#include <string>
#include <vector>

#include "gtk/bridge/extension/documents.h"
#include "gtk/bridge/extension/extension_state.h"
#ifdef QUILLET_BRIDGE_GC_HOOK
#include "gtk/bridge/extension/gc_hook.h"
#endif

using quillet::bridge::extension::ExtensionState;

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* user_data) {
  const char* path = nullptr;
  const char* token = nullptr;
  GVariantIter* scheme_list = nullptr;
  if (!user_data || !g_variant_is_of_type(const_cast<GVariant*>(user_data), G_VARIANT_TYPE("(ssas)"))) return;
  g_variant_get(const_cast<GVariant*>(user_data), "(&s&sas)", &path, &token, &scheme_list);
  std::vector<std::string> schemes;
  const char* scheme = nullptr;
  while (g_variant_iter_next(scheme_list, "&s", &scheme)) schemes.emplace_back(scheme);
  g_variant_iter_free(scheme_list);
  // Everything the extension keeps lives as long as the web process: the state is never freed.
  auto* state = new ExtensionState(path, token, std::move(schemes));
  // Later reads of window.external try again when the program cannot be reached now.
  if (!state->connection.Connect()) g_warning("quillet bridge: cannot reach the program at %s", path);
  quillet::bridge::extension::WatchDocuments(*state);
#ifdef QUILLET_BRIDGE_GC_HOOK
  quillet::bridge::extension::AnswerGcRequests(extension);
#else
  (void)extension;
#endif
}
