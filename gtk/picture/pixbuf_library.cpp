// Loads gdk-pixbuf with dlopen and looks up the functions the picture reader calls.
#include "gtk/picture/pixbuf_library.h"

#include <dlfcn.h>

#include <optional>
#include <string>

#include "gtk/base/library_symbol.h"

namespace quillet::picture {
namespace {

// Makes one attempt to load the library and keeps its outcome: either a table with every function
// bound or the text of the failure, so a caller is not handed a partly filled table. load()
// produces that outcome, and LoadPixbufLibrary() stores it in a static and gives out pointers into
// it. A failure is kept just as a success is, so later calls report the same reason without trying
// again.
struct Loaded {
  std::optional<PixbufLibrary> library;
  // Owns a copy of the text, because the buffer dlerror() returns can be overwritten by later
  // calls; empty on success.
  std::string failure;
};

Loaded load() {
  // Never closed: pictures and loaders may be alive until the process ends. The GObject functions
  // are found through the library's own dependencies.
  void* handle = dlopen(kPixbufLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return {std::nullopt, std::string("the gdk-pixbuf library cannot be loaded: ") + dlerror()};
  // Starts with every pointer null, so a field that has no line in the chain below stays null.
  PixbufLibrary lib{};
  // The chain stops at the first name that fails. Each name is a plain string paired by hand with
  // its field, so a new field in PixbufLibrary needs its own line here: without one, `complete`
  // would still be true and the first call through that field would go to a null pointer.
  const bool complete = gtkutil::BindSymbol(handle, "gdk_pixbuf_loader_new", lib.loader_new) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_loader_new_with_type", lib.loader_new_with_type) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_loader_write", lib.loader_write) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_loader_close", lib.loader_close) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_loader_get_format", lib.loader_get_format) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_loader_get_pixbuf", lib.loader_get_pixbuf) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_loader_set_size", lib.loader_set_size) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_format_is_scalable", lib.format_is_scalable) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_format_get_name", lib.format_get_name) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_format_get_description", lib.format_get_description) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_new", lib.pixbuf_new) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_new_from_data", lib.new_from_data) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_get_has_alpha", lib.get_has_alpha) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_add_alpha", lib.add_alpha) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_get_width", lib.get_width) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_get_height", lib.get_height) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_get_rowstride", lib.get_rowstride) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_read_pixels", lib.read_pixels) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_scale_simple", lib.scale_simple) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_fill", lib.fill) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_copy_area", lib.copy_area) &&
                        gtkutil::BindSymbol(handle, "gdk_pixbuf_save_to_buffer", lib.save_to_buffer) &&
                        gtkutil::BindSymbol(handle, "g_object_ref", lib.object_ref) &&
                        gtkutil::BindSymbol(handle, "g_object_unref", lib.object_unref) &&
                        gtkutil::BindSymbol(handle, "g_signal_connect_data", lib.signal_connect_data) &&
                        gtkutil::BindSymbol(handle, "g_error_free", lib.error_free) &&
                        gtkutil::BindSymbol(handle, "g_free", lib.free);
  if (!complete) return {std::nullopt, std::string("the gdk-pixbuf library lacks a function: ") + dlerror()};
  return {lib, {}};
}

}  // namespace

const PixbufLibrary* LoadPixbufLibrary(const char** why) {
  // The language runs this initialiser once even when threads arrive together; the others wait for
  // it.
  static const Loaded loaded = load();
  // The text belongs to the static, so callers must not free it. On success `why` is left
  // untouched.
  if (!loaded.library && why) *why = loaded.failure.c_str();
  // Points into the static, so successful calls all return the same address.
  return loaded.library ? &*loaded.library : nullptr;
}

}  // namespace quillet::picture
