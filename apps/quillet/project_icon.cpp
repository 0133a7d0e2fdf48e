// The project's icon as the settings pages preview it.
#include "apps/quillet/project_icon.h"

#include "gtk/picture/icon_picture.h"

namespace quillet::compiler_app {

Result<protocol::ServedEntry> ProjectIconEntry(const std::string& icon_file) {
  const Error none = make_error(ErrorCode::NotFound, "the project names no picture as its icon");
  if (icon_file.empty()) return none;
  auto picture = picture::ReadIconPicture(icon_file);
  if (!picture) return none;
  auto png = picture::IconPicturePng(*picture);
  if (!png) return none;
  // No name: the scheme types the answer from its bytes.
  return protocol::ServedEntry{std::move(*png), {}};
}

}  // namespace quillet::compiler_app
