// Fuzzes the project file reader: any bytes either give settings lines free of line breaks and NUL
// bytes, whose written form reads back the same, or a damage error that names a line of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/lines.h"
#include "core/project/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = quillet::project::ParseProjectFile(text, "fuzz.qlb");
  const bool has_nul = text.find('\0') != std::string_view::npos;
  if (!parsed) {
    if (!has_nul || parsed.error().code != quillet::ErrorCode::Corrupt) std::abort();
    const std::string& message = parsed.error().message;
    const size_t at = message.find("line ");
    if (at == std::string::npos) std::abort();
    const size_t line = std::strtoull(message.c_str() + at + 5, nullptr, 10);
    if (line < 1 || line > quillet::CountLines(text)) std::abort();
    return 0;
  }
  if (has_nul) std::abort();
  for (const std::string& line : parsed->lines()) {
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
  }
  const auto again = quillet::project::ParseProjectFile(parsed->serialize(), "fuzz.qlb");
  if (!again || again->lines() != parsed->lines()) std::abort();
  return 0;
}
