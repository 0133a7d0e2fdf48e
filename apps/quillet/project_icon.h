// The project's icon as the settings pages preview it.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"
#include "gtk/protocol/archive_scheme.h"

namespace quillet::compiler_app {

// The archive path of "quillet://quillet/project-icon" (any case). The compiler's pages come from
// its own scheme, whose documents may not load files from disk, so the icon a project names is
// served under this name instead of the archive entry.
inline constexpr std::string_view kProjectIconPath = "quillet\\project-icon";

// The picture the book will show for the icon file, as PNG bytes: what the compile makes of it,
// so the preview shows what the book gets. NotFound unless the file is a PNG, SVG or ICO picture
// the compile accepts: the name serves no other file, whatever the project names.
Result<protocol::ServedEntry> ProjectIconEntry(const std::string& icon_file);

}  // namespace quillet::compiler_app
