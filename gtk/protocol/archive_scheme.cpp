// The "quillet" URL scheme: serves archive entries to the panes of this process.
#include "gtk/protocol/archive_scheme.h"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <utility>

#include "core/archive/reader.h"
#include "core/protocol/archive_url.h"
#include "gtk/base/callback_guard.h"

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

// The type of an entry whose name has no known extension, recognised from its first bytes by the
// shared MIME database (the engine does not look at the bytes of a custom scheme's answer); empty
// when the bytes say nothing certain, which leaves the type to the engine.
std::string sniffed_type(const Bytes& data) {
  gboolean uncertain = FALSE;
  gchar* type = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(data.data()), data.size(), &uncertain);
  gchar* mime = type && !uncertain ? g_content_type_get_mime_type(type) : nullptr;
  std::string out = mime ? mime : "";
  g_free(mime);
  g_free(type);
  return out == "application/octet-stream" ? std::string() : out;
}

void finish_with_bytes(WebKitURISchemeRequest* request, Bytes data, std::string_view content_type, bool& finished) {
  const std::string type = content_type.empty() ? sniffed_type(data) : std::string(content_type);
  auto* owned = new Bytes(std::move(data));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<Bytes*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  if (!type.empty()) webkit_uri_scheme_response_set_content_type(response, type.c_str());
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
    auto entry = LoadEntry(uri ? uri : "");
    if (!entry) {
      const Error& error = entry.error();
      GIOErrorEnum code = error.code == ErrorCode::NotFound ? G_IO_ERROR_NOT_FOUND
                          : error.code == ErrorCode::Invalid || error.code == ErrorCode::Format
                              ? G_IO_ERROR_INVALID_ARGUMENT
                              : G_IO_ERROR_FAILED;
      // The engine shows this text on its error page: it names the entry, never the book's file.
      auto path = ParseArchiveUrl(uri ? uri : "");
      finish_error(request, code, path ? *path + ": " + error.message : error.message, finished);
      return;
    }
    finish_with_bytes(request, std::move(entry->data), ContentTypeFor(entry->path), finished);
  });
  if (!finished) finish_error(request, G_IO_ERROR_FAILED, "the request failed inside the program", finished);
}

void ensure_scheme_known(WebKitWebContext* context) {
  static constexpr const char* kContextMark = "quillet-archive-scheme";
  if (g_object_get_data(G_OBJECT(context), kContextMark)) return;
  std::string scheme(kArchiveScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &on_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  // Only the book's own documents may show, frame or link to its addresses: an outside page
  // cannot embed a book page and drive it.
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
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

EntryLoader ArchiveEntryLoader(archive::ArchiveReader& archive) {
  return [&archive](std::string_view path) -> Result<ServedEntry> {
    auto data = archive.Extract(path);
    if (!data) return data.error();
    std::string served;
    if (archive.FindEntry(path)) served = path;
    else if (archive.FindEntry(archive.NotFoundPath()))
      served = archive.NotFoundPath();
    return ServedEntry{std::move(*data), std::move(served)};
  };
}

Result<ServedEntry> LoadEntry(std::string_view url) {
  auto path = ParseArchiveUrl(url);
  if (!path) return path.error();
  if (!g_registered_live || !active_loader())
    return make_error(ErrorCode::NotFound, "no archive is open to serve this address", std::string(url));
  return active_loader()(*path);
}

}  // namespace quillet::protocol
