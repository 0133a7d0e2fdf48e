// PixbufLibrary: gdk-pixbuf (and the GObject functions its objects need), loaded at run time the
// first time a picture is read, so programs that never read one (most quilletc commands) start
// without loading it and the thirteen libraries it brings.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace quillet::picture {

// The functions the picture reader calls. The headers give their types; nothing links them.
struct PixbufLibrary {
  decltype(&gdk_pixbuf_loader_new) loader_new;
  decltype(&gdk_pixbuf_loader_new_with_type) loader_new_with_type;
  decltype(&gdk_pixbuf_loader_write) loader_write;
  decltype(&gdk_pixbuf_loader_close) loader_close;
  decltype(&gdk_pixbuf_loader_get_format) loader_get_format;
  decltype(&gdk_pixbuf_loader_get_pixbuf) loader_get_pixbuf;
  decltype(&gdk_pixbuf_loader_set_size) loader_set_size;
  decltype(&gdk_pixbuf_format_is_scalable) format_is_scalable;
  decltype(&gdk_pixbuf_format_get_name) format_get_name;
  decltype(&gdk_pixbuf_format_get_description) format_get_description;
  decltype(&gdk_pixbuf_new) pixbuf_new;
  decltype(&gdk_pixbuf_new_from_data) new_from_data;
  decltype(&gdk_pixbuf_get_has_alpha) get_has_alpha;
  decltype(&gdk_pixbuf_add_alpha) add_alpha;
  decltype(&gdk_pixbuf_get_width) get_width;
  decltype(&gdk_pixbuf_get_height) get_height;
  decltype(&gdk_pixbuf_get_rowstride) get_rowstride;
  decltype(&gdk_pixbuf_read_pixels) read_pixels;
  decltype(&gdk_pixbuf_scale_simple) scale_simple;
  decltype(&gdk_pixbuf_fill) fill;
  decltype(&gdk_pixbuf_copy_area) copy_area;
  decltype(&gdk_pixbuf_save_to_buffer) save_to_buffer;
  decltype(&g_object_ref) object_ref;
  decltype(&g_object_unref) object_unref;
  decltype(&g_signal_connect_data) signal_connect_data;
  decltype(&g_error_free) error_free;
  decltype(&g_free) free;
};

// The file name the library is loaded by (its ABI version is part of it).
inline constexpr const char* kPixbufLibraryName = "libgdk_pixbuf-2.0.so.0";

// The library, loaded once per process and kept until it ends; nullptr when it cannot be loaded or
// lacks a function, with the reason in `why` (set on every call that gives nullptr).
const PixbufLibrary* LoadPixbufLibrary(const char** why = nullptr);

}  // namespace quillet::picture
