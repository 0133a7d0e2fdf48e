// Writes the web-process extension embedded in the program into a private per-user folder.
#pragma once

#include <string>

#include "core/base/result.h"

namespace quillet::bridge {

// The folder that holds the extension (and nothing else), ready for
// webkit_web_context_set_web_extensions_directory: $XDG_CACHE_HOME/quillet/bridge-<hash>
// (or ~/.cache/...), mode 0700 and owned by the user. A file already there is used when its size
// and SHA-256 match the embedded copy, and replaced otherwise.
Result<std::string> InstallExtension();

}  // namespace quillet::bridge
