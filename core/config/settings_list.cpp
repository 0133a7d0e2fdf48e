// Settings list parsing, lookup and value kinds.
#include "core/config/settings_list.h"

#include <limits>

#include "core/base/lines.h"

namespace quillet::config {

std::optional<size_t> SettingsList::find(std::string_view name) const {
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const std::string_view line = m_lines[i];
    // Only the text before the first "=" is compared, so a value may hold further "=" characters,
    // while a `name` that contains one can never match.
    const size_t eq = line.find('=');
    // A line without "=" has no name and never matches, not even an empty name.
    if (eq != std::string_view::npos && equal_ignoring_ascii_case(line.substr(0, eq), name)) return i;
  }
  return std::nullopt;
}

std::string SettingsList::value(std::string_view name) const {
  const auto index = find(name);
  if (!index) return {};
  const std::string& line = m_lines[*index];
  // find() returns only lines that have an "=", so the position is valid here. "A-B=x=y" gives
  // "x=y".
  return line.substr(line.find('=') + 1);
}

void SettingsList::set(std::string_view name, std::string_view value) {
  const auto index = find(name);
  if (value.empty()) {
    // Only the first match goes. If a later line has the same name, lookups return that line's
    // value from then on.
    if (index) m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*index));
    return;
  }
  // The new line is built in full before the old one is overwritten, so `name` and `value` may be
  // views into the line being replaced.
  std::string line;
  line.reserve(name.size() + 1 + value.size());
  line.append(name).append("=").append(value);
  if (index) {
    m_lines[*index] = std::move(line);
  } else {
    m_lines.push_back(std::move(line));
  }
}

std::string SettingsList::serialize() const {
  std::string out;
  for (const auto& line : m_lines) out.append(line).append("\r\n");
  return out;
}

// Each line is copied into a string of its own, so the list does not depend on `text` after the
// call.
SettingsList LoadCfg(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(TextBeforeNul(text), [&lines](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return SettingsList(std::move(lines));
}

SettingsList LoadCfg(ByteView bytes) { return LoadCfg(as_text(bytes)); }

// "Window" and "MinHgt" give "Window-MinHgt". The hyphen is not escaped, so "A-B" with "C" names
// the same line as "A" with "B-C".
std::string ParamName(std::string_view section, std::string_view key) {
  std::string name;
  name.reserve(section.size() + 1 + key.size());
  name.append(section).append("-").append(key);
  return name;
}

std::string GetCfgValue(const SettingsList& list, std::string_view section, std::string_view key) {
  return list.value(ParamName(section, key));
}

bool ParseFlag(std::string_view value) { return value == "1"; }

int32_t ParseInteger(std::string_view value, int32_t def) {
  if (value.empty()) return def;
  if (value[0] == '$') {
    const std::string_view digits = value.substr(1);
    // Eight digits fill 32 bits exactly. The limit counts digits, not value, so "$000000001" gives
    // `def` as well.
    if (digits.empty() || digits.size() > 8) return def;
    uint32_t n = 0;
    for (char c : digits) {
      const int d = hex_digit_value(c);
      if (d < 0) return def;
      n = (n << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(n);  // hexadecimal covers the full 32 bits, "$FFFFFFFF" is -1
  }
  bool negative = false;
  size_t i = 0;
  if (value[0] == '+' || value[0] == '-') {
    negative = value[0] == '-';
    i = 1;
  }
  if (i == value.size()) return def;
  int64_t n = 0;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    if (c < '0' || c > '9') return def;
    n = n * 10 + (c - '0');
    // Checked after each digit, which keeps `n` far from overflowing 64 bits however long the text
    // is. The extra 1 lets 2147483648 through for "-2147483648"; without a minus sign the check
    // behind the loop turns it down.
    if (n > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return def;
  }
  if (negative) n = -n;
  if (n > std::numeric_limits<int32_t>::max()) return def;
  return static_cast<int32_t>(n);
}

uint32_t ParseColour(std::string_view value, uint32_t def) {
  if (value.size() != 6) return def;
  uint32_t rgb[3] = {0, 0, 0};
  for (size_t pair = 0; pair < 3; ++pair) {
    const int hi = hex_digit_value(value[pair * 2]);
    const int lo = hex_digit_value(value[pair * 2 + 1]);
    if (hi < 0 || lo < 0) return def;
    rgb[pair] = static_cast<uint32_t>(hi * 16 + lo);
  }
  // Red moves to the low byte: "FF8000" parses to 255, 128, 0 and returns 0x000080FF.
  return (rgb[2] << 16) | (rgb[1] << 8) | rgb[0];
}

}  // namespace quillet::config
