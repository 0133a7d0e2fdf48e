// The installed templates' files as the compiler's pages reach them: their previews load from
// quillet://quillet/templates/..., so that a preview page gets window.external (the compiler's
// script objects) as the book's panes do, which a file:// page never gets.
#pragma once

#include <optional>
#include <string_view>

#include "core/base/result.h"
#include "core/project/app_folders.h"
#include "gtk/protocol/archive_scheme.h"

namespace quillet::compiler_app {

// Archive path "quillet\templates\controlbar\NAME\FILE..." (or "searchbar"), any case: the file
// FILE of the installed template NAME. nullopt for a path outside "quillet\templates\"; NotFound
// for a kind or name that is no installed template, a "." or ".." step, or a file that is not a
// regular file inside the template's folder (links are followed and must stay inside).
std::optional<Result<protocol::ServedEntry>> TemplateFileEntry(std::string_view archive_path,
                                                               const project::AppFolders& folders);

}  // namespace quillet::compiler_app
