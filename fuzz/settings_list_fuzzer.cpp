// Fuzzes settings lists: split any bytes into lines, read the book configuration from them, and
// check that writing the lines and reading them back gives the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/config/book_config.h"
#include "core/config/settings_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quillet::ByteView input(reinterpret_cast<const std::byte*>(data), size);
  const quillet::config::SettingsList list = quillet::config::LoadCfg(input);
  for (const auto& line : list.lines()) {
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
  }
  const quillet::config::BookConfig config = quillet::config::LoadBookConfig(list);
  if (!config.bottom_bar.enabled && !config.bottom_bar.text.empty()) std::abort();
  if (quillet::config::LoadCfg(std::string_view(list.serialize())).lines() != list.lines()) std::abort();
  return 0;
}
