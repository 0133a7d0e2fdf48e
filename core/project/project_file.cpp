// Reading a project file.
#include "core/project/project_file.h"

#include "core/base/file.h"
#include "core/base/lines.h"

namespace quillet::project {

Result<config::SettingsList> ParseProjectFile(std::string_view text, const std::string& path) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) {
    // The NUL belongs to the last line of the text that ends with it.
    const size_t line = CountLines(text.substr(0, nul + 1));
    return make_error(ErrorCode::Corrupt,
                      "the project file is damaged: line " + std::to_string(line) +
                          " holds a NUL byte, which a project file never contains",
                      path);
  }
  return config::LoadCfg(text);
}

Result<config::SettingsList> ReadProjectFile(const std::string& path) {
  auto bytes = base::ReadWholeFile(path);
  if (!bytes) return bytes.error();
  return ParseProjectFile(as_text(*bytes), path);
}

}  // namespace quillet::project
