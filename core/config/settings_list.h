// Settings lists: ordered Section-Key=Value lines shared by the book configuration and project files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/ascii.h"
#include "core/base/endian.h"

namespace quillet::config {

// An ordered list of text lines. The name of a line is its text before the first "=", the value
// everything after it, untrimmed. Lines without "=" are kept but never match a lookup. Names are
// compared without regard to ASCII letter case and the first matching line counts.
class SettingsList {
 public:
  SettingsList() = default;
  explicit SettingsList(std::vector<std::string> lines) : m_lines(std::move(lines)) {}

  const std::vector<std::string>& lines() const { return m_lines; }
  std::vector<std::string>& lines() { return m_lines; }
  bool empty() const { return m_lines.empty(); }
  size_t size() const { return m_lines.size(); }
  void clear() { m_lines.clear(); }

  // Index of the first line whose name equals `name` (ASCII case-insensitive).
  std::optional<size_t> find(std::string_view name) const;
  // Value of the first line named `name`; empty when none matches.
  std::string value(std::string_view name) const;

  // Replaces the first line named `name` in place by name + "=" + value (with `name` as given
  // here), or appends that line; an empty value removes the line instead.
  void set(std::string_view name, std::string_view value);

  // The lines, each followed by CR LF (the last one too); empty list gives empty text.
  std::string serialize() const;

 private:
  std::vector<std::string> m_lines;
};

// Splits text into lines at CR LF, lone CR or lone LF. A NUL byte ends the text; a final line
// end does not start another (empty) line.
SettingsList LoadCfg(std::string_view text);
SettingsList LoadCfg(ByteView bytes);

// "%s-%s" of section and key.
std::string ParamName(std::string_view section, std::string_view key);

// Value of Section-Key in the list, or the empty text.
std::string GetCfgValue(const SettingsList& list, std::string_view section, std::string_view key);

// Value kinds.
// flag: true exactly for the one-character text "1".
bool ParseFlag(std::string_view value);
// integer: optionally signed decimal, or "$" followed by hexadecimal digits (up to 32 bits,
// taken as a signed 32-bit number); anything else, the empty text included, gives `def`.
int32_t ParseInteger(std::string_view value, int32_t def);
// colour: exactly six hexadecimal digits RRGGBB, returned as the system colour 0x00BBGGRR
// (red in the low byte); anything else gives `def`.
uint32_t ParseColour(std::string_view value, uint32_t def);

}  // namespace quillet::config
