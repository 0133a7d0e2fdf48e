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

// The icon file's bytes, typed by the scheme from what they hold. NotFound unless the file is a
// picture of at most 1 MiB: the name serves no other file, whatever the project names.
Result<protocol::ServedEntry> ProjectIconEntry(const std::string& icon_file);

}  // namespace quillet::compiler_app
