// Reading a project file: its Section-Key=Value lines, or a clear error when the file is damaged.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/config/settings_list.h"

namespace quillet::project {

// The lines of a project file's text, cut by the one line rule. A NUL byte is damage, since
// every line after it would be lost: a Corrupt error naming the line (counted from 1) where it
// lies. `path` only goes into the error's context.
Result<config::SettingsList> ParseProjectFile(std::string_view text, const std::string& path);

// Reads and parses the project file at `path`.
Result<config::SettingsList> ReadProjectFile(const std::string& path);

}  // namespace quillet::project
