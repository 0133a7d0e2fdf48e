// Writes the web-process extension embedded in the program into a private per-user folder.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"

namespace quillet::bridge {

// The folder that holds the extension (and nothing else), ready for
// webkit_web_context_set_web_extensions_directory: $XDG_CACHE_HOME/quillet/bridge-<hash>
// (or ~/.cache/...), mode 0700 and owned by the user. A file already there is used when its size
// and SHA-256 match the bytes to install, and replaced otherwise. `extension` holds the bytes;
// empty for the copy embedded in the program.
Result<std::string> InstallExtension(std::string_view extension = {});

}  // namespace quillet::bridge
