// Pictures as book icons, decoded by gdk-pixbuf.
#include "gtk/picture/icon_picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "core/base/file.h"
#include "gtk/picture/pixbuf_library.h"

namespace quillet::picture {
namespace {

using compiler::IconPicture;
using compiler::kStubIconSide;

// The loaded library; callers below run only after ReadIconPicture or IconPicturePng loaded it.
const PixbufLibrary& px() { return *LoadPixbufLibrary(); }

// Lets unique_ptr own GObjects through the loaded library's unref. Each Pixbuf or Loader therefore
// stands for exactly one reference, and none may be made or destroyed before the library is
// loaded.
struct ObjectUnref {
  void operator()(void* object) const { px().object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, ObjectUnref>;
using Loader = std::unique_ptr<GdkPixbufLoader, ObjectUnref>;

// Frees a GError when its scope ends. unique_ptr does not call the deleter for null, so wrapping
// an error that was never set is fine.
struct ErrorFree {
  void operator()(GError* error) const { px().error_free(error); }
};

constexpr std::string_view kNotAPicture = "its content is not a PNG, SVG or ICO picture";

// For faults of the picture or its file, which get the code Invalid. A library that does not load
// is reported as Io instead.
Error refusal(std::string reason) { return make_error(ErrorCode::Invalid, std::move(reason)); }

// A loader's message as part of a sentence: without its closing full stop.
std::string phrase(const char* message) {
  // A null message reads as "damaged data". "Bad header. " becomes "Bad header", so it fits inside
  // the brackets of the callers' sentences.
  std::string text = message ? message : "damaged data";
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}

// Reads two bytes, lowest first: 0x34 0x12 gives 0x1234. Neither this nor le32 checks bounds, so
// callers make sure of the data's length first.
uint16_t le16(const Bytes& data, size_t at) {
  return static_cast<uint16_t>(std::to_integer<uint16_t>(data[at]) | std::to_integer<uint16_t>(data[at + 1]) << 8);
}
// The low half comes first: 0x78 0x56 0x34 0x12 gives 0x12345678.
uint32_t le32(const Bytes& data, size_t at) { return uint32_t{le16(data, at)} | uint32_t{le16(data, at + 2)} << 16; }

// Loader state: SVG pictures are drawn at the stub's size instead of their own; raster pictures
// over the limit are noted, so they are refused once the loader is done.
struct Loading {
  // Set from the size-prepared signal and read in decode after the loader is closed.
  bool too_large = false;
};

// Runs inside loader_write or loader_close, once the picture's size is known and before its pixels
// are made; it is the point where a loader still accepts another size.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* loading = static_cast<Loading*>(data);
  GdkPixbufFormat* format = px().loader_get_format(loader);
  if (format && px().format_is_scalable(format) && width > 0 && height > 0) {
    const int longer = std::max(width, height);
    // The longer side becomes kStubIconSide and the other follows in proportion, so a drawing
    // twice as wide as high gets half that height. For 1000 by 1 the division can round down to 0,
    // which max lifts to 1.
    px().loader_set_size(loader, std::max(1, width * int{kStubIconSide} / longer),
                         std::max(1, height * int{kStubIconSide} / longer));
  } else if (width > kMaxIconSourceSide || height > kMaxIconSourceSide) {
    loading->too_large = true;
  }
}

// Decodes `size` bytes with gdk-pixbuf's loader for `type` (nullptr: whichever the bytes name).
// `format_name` receives the name of the format the loader found.
Result<Pixbuf> decode(const std::byte* bytes, size_t size, const char* type, std::string& format_name) {
  GError* raw_error = nullptr;
  Loader loader(type ? px().loader_new_with_type(type, &raw_error) : px().loader_new());
  if (!loader) {
    std::unique_ptr<GError, ErrorFree> error(raw_error);
    return refusal("the picture cannot be read (" + phrase(error ? error->message : "no loader") + ")");
  }
  Loading loading;
  // `loading` lives on this stack frame, which is long enough because the loader is closed and
  // released before decode returns.
  px().signal_connect_data(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &loading, nullptr,
                           GConnectFlags{});
  const bool written = px().loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes), size, &raw_error);
  std::unique_ptr<GError, ErrorFree> write_error(raw_error);
  // Reset because write_error now owns the first error; close must start from null, as GLib
  // expects of an error pointer.
  raw_error = nullptr;
  // Close is called even after a failed write, since a loader must be closed before its last
  // reference goes. Its error is not asked for then, because the write error already says what
  // went wrong.
  const bool closed = px().loader_close(loader.get(), written ? &raw_error : nullptr);
  std::unique_ptr<GError, ErrorFree> close_error(raw_error);
  // The format is judged before the read errors, so a file of another kind is refused as such and
  // not as a damaged picture.
  GdkPixbufFormat* format = px().loader_get_format(loader.get());
  if (!format) return refusal(std::string(kNotAPicture));
  gchar* name = px().format_get_name(format);
  format_name = name ? name : "";
  px().free(name);
  if (format_name != "png" && format_name != "svg" && format_name != "ico") {
    gchar* description = px().format_get_description(format);
    std::string what = description ? description : format_name;
    px().free(description);
    return refusal("it is a picture of another kind (" + what + ")");
  }
  // Checked before the errors too, so the size is the reason given when both apply.
  if (loading.too_large) {
    return refusal("the picture is larger than " + std::to_string(kMaxIconSourceSide) + " pixels a side");
  }
  // The write error comes first, as it is the earlier one. Either step may also fail without an
  // error, in which case phrase supplies its default text.
  GError* failure = write_error ? write_error.get() : close_error.get();
  if (!written || !closed || failure) {
    return refusal("the picture cannot be read (" + phrase(failure ? failure->message : nullptr) + ")");
  }
  GdkPixbuf* pixbuf = px().loader_get_pixbuf(loader.get());
  if (!pixbuf) return refusal("the picture cannot be read (no image in it)");
  // The loader owns the pixbuf and goes at the end of this function, so the caller gets a
  // reference of its own.
  return Pixbuf(static_cast<GdkPixbuf*>(px().object_ref(pixbuf)));
}

// The ICO image gdk-pixbuf's own ICO loader skips: the largest image of the directory when it is
// PNG-compressed (as the large images of today's icons are). nullopt when the largest is a bitmap
// image, which the ICO loader reads itself.
struct Span {
  // Offset and length in bytes, counted from the start of the file.
  size_t at = 0, size = 0;
};
std::optional<Span> largest_png_in_ico(const Bytes& data) {
  constexpr size_t kDirectory = 6, kEntry = 16;
  // The short-circuit order matters: the length is checked before le16 reads the header. Anything
  // without an icon header yields nullopt and goes to the ordinary loader.
  if (data.size() < kDirectory || le16(data, 0) != 0 || le16(data, 2) != 1) return std::nullopt;
  const size_t count = le16(data, 4);
  // Makes sure the whole directory is present, so the loop can read each entry without further
  // checks.
  if (data.size() < kDirectory + count * kEntry) return std::nullopt;
  std::optional<Span> best;
  unsigned best_side = 0;
  bool best_is_png = false;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kDirectory + i * kEntry;
    const unsigned side = std::max(std::to_integer<unsigned>(data[entry]), std::to_integer<unsigned>(data[entry + 1]));
    // The side is kept in one byte, which cannot hold 256. Entries with 16, 32 and 0 therefore
    // count as 16, 32 and 256, and the last one wins.
    const unsigned real_side = side == 0 ? 256 : side;  // 0 stands for 256
    const Span span{le32(data, entry + 12), le32(data, entry + 8)};
    // Compares against what is left after `at` instead of adding the two, so the sum cannot
    // overflow. Fewer than 8 bytes cannot hold the signature compared below. Such entries are
    // passed over here, not refused.
    if (span.at >= data.size() || span.size > data.size() - span.at || span.size < 8) continue;
    // Only a strictly larger image replaces the best one, so the first of several equal ones is
    // kept.
    if (real_side <= best_side) continue;
    static constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    best_side = real_side;
    // Bitmap images take part in the comparison too. A large bitmap thus beats a smaller PNG, and
    // the file then goes to the ICO loader as a whole.
    best_is_png = std::memcmp(data.data() + span.at, kPngSignature, sizeof kPngSignature) == 0;
    best = span;
  }
  if (!best || !best_is_png) return std::nullopt;
  return best;
}

// gdk-pixbuf's loaders take a PNG or ICO that is cut short as a picture with its missing part
// blank, so the files are checked whole first: a PNG has its end chunk, and every image an ICO's
// directory lists lies inside the file.
bool png_complete(const std::byte* bytes, size_t size) {
  static constexpr unsigned char kEnd[8] = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes);
  // The end chunk may stand anywhere, so extra bytes after it do not make a file incomplete.
  return std::search(begin, begin + size, std::begin(kEnd), std::end(kEnd)) != begin + size;
}

bool ico_complete(const Bytes& data) {
  constexpr size_t kDirectory = 6, kEntry = 16;
  if (data.size() < kDirectory) return false;
  const size_t count = le16(data, 4);
  // A directory without images counts as incomplete, as does one that is itself cut off.
  if (count == 0 || data.size() < kDirectory + count * kEntry) return false;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kDirectory + i * kEntry;
    // Widened to 64 bits, so the sum of two 32-bit values cannot wrap round and pass the check.
    const uint64_t at = le32(data, entry + 12), size = le32(data, entry + 8);
    if (at + size > data.size()) return false;
  }
  return true;
}

// Fits a decoded picture to the stub: alpha, at most kStubIconSide a side, square.
Pixbuf fit(Pixbuf pixbuf) {
  // The added alpha is fully opaque: FALSE means no colour is turned transparent. From here on
  // each pixel has four bytes, which the row copy in ReadIconPicture counts on.
  if (!px().get_has_alpha(pixbuf.get())) pixbuf.reset(px().add_alpha(pixbuf.get(), FALSE, 0, 0, 0));
  if (!pixbuf) return nullptr;
  int width = px().get_width(pixbuf.get());
  int height = px().get_height(pixbuf.get());
  const int longer = std::max(width, height);
  // Only shrinks; a smaller picture keeps its size and is at most padded to a square.
  if (longer > int{kStubIconSide}) {
    width = std::max(1, width * int{kStubIconSide} / longer);
    height = std::max(1, height * int{kStubIconSide} / longer);
    pixbuf.reset(px().scale_simple(pixbuf.get(), width, height, GDK_INTERP_HYPER));
    if (!pixbuf) return nullptr;
  }
  if (width == height) return pixbuf;
  const int side = std::max(width, height);
  Pixbuf square(px().pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side));
  if (!square) return nullptr;
  // Clears the new square to transparent, since fresh pixbuf memory is not initialised and the
  // margins would otherwise show random pixels.
  px().fill(square.get(), 0);
  // Centres the picture: 48 by 20 gives a square of 48 with the picture at 0, 14. An odd
  // difference leaves the extra row or column at the bottom or right.
  px().copy_area(pixbuf.get(), 0, 0, width, height, square.get(), (side - width) / 2, (side - height) / 2);
  return square;
}

}  // namespace

// The order is cheap checks first, then decoding, then the check for completeness, then fitting.
// The library has to be loaded before the first Pixbuf exists, because its deleter calls px().
Result<IconPicture> ReadIconPicture(const std::string& path) {
  const char* why = nullptr;
  if (!LoadPixbufLibrary(&why)) return make_error(ErrorCode::Io, std::string("pictures cannot be read (") + why + ")");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return refusal("the file cannot be read");
  // stat follows links, so a link to a picture is accepted, while directories, pipes and devices
  // are refused before they are opened.
  if (!S_ISREG(st.st_mode)) return refusal("it is not a file");
  if (static_cast<uint64_t>(st.st_size) > kMaxIconFileBytes) {
    return refusal("the file is larger than " + std::to_string(kMaxIconFileBytes / (1024 * 1024)) + " MB");
  }
  auto data = base::ReadWholeFile(path);
  if (!data) return refusal("the file cannot be read");
  if (data->empty()) return refusal("the file is empty");

  std::string format;
  const std::optional<Span> png = largest_png_in_ico(*data);
  // For an icon whose largest image is a PNG, only that part of the file is decoded, and named as
  // PNG; otherwise the loader works out the type from the bytes.
  Result<Pixbuf> decoded = png ? decode(data->data() + png->at, png->size, "png", format)
                               : decode(data->data(), data->size(), nullptr, format);
  if (!decoded) return decoded.error();
  // The check follows what was decoded. A PNG taken out of an icon is checked within its own span,
  // so the icon's other images do not matter. SVG has no check here and rests on the loader's
  // result.
  const bool whole = format == "ico"   ? ico_complete(*data)
                     : format == "png" ? (png ? png_complete(data->data() + png->at, png->size)
                                              : png_complete(data->data(), data->size()))
                                       : true;
  if (!whole) return refusal("the picture cannot be read (the file is cut short)");
  Pixbuf pixbuf = fit(std::move(*decoded));
  if (!pixbuf) return refusal("there is not enough memory to read the picture");

  IconPicture picture;
  picture.width = static_cast<uint32_t>(px().get_width(pixbuf.get()));
  picture.height = static_cast<uint32_t>(px().get_height(pixbuf.get()));
  picture.rgba.resize(size_t{picture.width} * picture.height * 4);
  const guchar* pixels = px().read_pixels(pixbuf.get());
  // Rows in a pixbuf may be padded, so the stride can exceed width times 4. Copying row by row
  // leaves the padding out and gives tightly packed pixels.
  const size_t stride = static_cast<size_t>(px().get_rowstride(pixbuf.get()));
  const size_t row_bytes = size_t{picture.width} * 4;
  for (uint32_t y = 0; y < picture.height; ++y) {
    std::memcpy(picture.rgba.data() + y * row_bytes, pixels + y * stride, row_bytes);
  }
  return picture;
}

Result<Bytes> IconPicturePng(const IconPicture& picture) {
  // The size has to match exactly, because the pixbuf below reads width times height times 4 bytes
  // straight from this buffer.
  if (picture.width == 0 || picture.height == 0 || picture.rgba.size() != size_t{picture.width} * picture.height * 4)
    return make_error(ErrorCode::Invalid, "no picture");
  const char* why = nullptr;
  if (!LoadPixbufLibrary(&why))
    return make_error(ErrorCode::Io, std::string("pictures cannot be written (") + why + ")");
  // The pixbuf borrows the picture's pixels without copying them, and the null destroy function
  // leaves them with `picture`. The const_cast is needed only for the signature; saving just reads
  // them.
  Pixbuf pixbuf(px().new_from_data(const_cast<guchar*>(picture.rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8,
                                   static_cast<int>(picture.width), static_cast<int>(picture.height),
                                   static_cast<int>(picture.width * 4), nullptr, nullptr));
  if (!pixbuf) return make_error(ErrorCode::Io, "cannot make the picture");
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* raw_error = nullptr;
  if (!px().save_to_buffer(pixbuf.get(), &buffer, &size, "png", &raw_error, nullptr)) {
    std::unique_ptr<GError, ErrorFree> error(raw_error);
    return make_error(ErrorCode::Io, error ? error->message : "cannot write the picture as PNG");
  }
  // Copied out because the buffer comes from GLib's allocator and must be released with the
  // library's free.
  Bytes out(size);
  std::memcpy(out.data(), buffer, size);
  px().free(buffer);
  return out;
}

}  // namespace quillet::picture
