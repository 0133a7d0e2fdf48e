// The project's icon as the settings pages preview it.
#include "apps/quillet/project_icon.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include "core/base/file.h"

namespace quillet::compiler_app {
namespace {

constexpr off_t kMaxIconBytes = 1024 * 1024;

bool is_picture(const Bytes& data) {
  gboolean uncertain = FALSE;
  gchar* type = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(data.data()), data.size(), &uncertain);
  gchar* mime = type && !uncertain ? g_content_type_get_mime_type(type) : nullptr;
  const bool picture = mime && g_str_has_prefix(mime, "image/");
  g_free(mime);
  g_free(type);
  return picture;
}

}  // namespace

Result<protocol::ServedEntry> ProjectIconEntry(const std::string& icon_file) {
  const Error none = make_error(ErrorCode::NotFound, "the project names no picture as its icon");
  struct stat st {};
  if (icon_file.empty() || ::stat(icon_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxIconBytes)
    return none;
  auto data = base::ReadWholeFile(icon_file);
  if (!data || !is_picture(*data)) return none;
  // No name: the scheme types the answer from its bytes.
  return protocol::ServedEntry{std::move(*data), {}};
}

}  // namespace quillet::compiler_app
