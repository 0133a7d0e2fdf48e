// The "quillet" URL scheme: serves archive entries to the panes of this process.
#include "gtk/protocol/archive_scheme.h"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <utility>

#include "core/protocol/archive_url.h"
#include "gtk/pane/callback_guard.h"

namespace quillet::protocol {
namespace {

// The loader of the live registration; empty when none is live. UI thread only.
EntryLoader& active_loader() {
  static EntryLoader loader;
  return loader;
}
bool g_registered_live = false;


// Both finishers mark the request finished right before the engine call that cannot throw, so
// that a failure while preparing the answer still gets the request its fallback error.
void finish_error(WebKitURISchemeRequest* request, GIOErrorEnum code, const std::string& message, bool& finished) {
  GError* error = g_error_new_literal(G_IO_ERROR, code, message.c_str());
  finished = true;
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void finish_with_bytes(WebKitURISchemeRequest* request, Bytes data, std::string_view content_type, bool& finished) {
  const std::string type(content_type);
  auto* owned = new Bytes(std::move(data));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<Bytes*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  finished = true;
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Every path through here finishes the request exactly once.
void on_request(WebKitURISchemeRequest* request, gpointer) {
  bool finished = false;
  gtkutil::guarded_void("quillet request", [&] {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    auto data = LoadEntry(uri ? uri : "");
    if (!data) {
      const Error& error = data.error();
      GIOErrorEnum code = error.code == ErrorCode::NotFound ? G_IO_ERROR_NOT_FOUND
                          : error.code == ErrorCode::Invalid || error.code == ErrorCode::Format ? G_IO_ERROR_INVALID_ARGUMENT
                                                                                                  : G_IO_ERROR_FAILED;
      finish_error(request, code, error.describe(), finished);
      return;
    }
    auto path = ParseArchiveUrl(uri);
    finish_with_bytes(request, std::move(*data), ContentTypeFor(path ? std::string_view(*path) : std::string_view()),
                      finished);
  });
  if (!finished) finish_error(request, G_IO_ERROR_FAILED, "the request failed inside the program", finished);
}

void ensure_scheme_known(WebKitWebContext* context) {
  static constexpr const char* kContextMark = "quillet-archive-scheme";
  if (g_object_get_data(G_OBJECT(context), kContextMark)) return;
  std::string scheme(kArchiveScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &on_request, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), scheme.c_str());
  g_object_set_data(G_OBJECT(context), kContextMark, GINT_TO_POINTER(1));
}

}  // namespace

ArchiveSchemeRegistration::ArchiveSchemeRegistration(WebKitWebContext* context, EntryLoader loader) {
  ensure_scheme_known(context);
  active_loader() = std::move(loader);
  g_registered_live = true;
}

ArchiveSchemeRegistration::~ArchiveSchemeRegistration() {
  active_loader() = nullptr;
  g_registered_live = false;
}

Result<Bytes> LoadEntry(std::string_view url) {
  auto path = ParseArchiveUrl(url);
  if (!path) return path.error();
  if (!g_registered_live || !active_loader())
    return make_error(ErrorCode::NotFound, "no archive is open to serve this address", std::string(url));
  return active_loader()(*path);
}

}  // namespace quillet::protocol
