// The compiler window's shortcut table and stored placement.
#include "core/objects/compiler/host_window_rules.h"

namespace quillet::compiler_objects {

std::string_view ShortcutCode(ShortcutKey key, bool ctrl, bool shift) {
  switch (key) {
    case ShortcutKey::N: return ctrl ? (shift ? "AccelNewFrom();" : "AccelNew();") : "";
    case ShortcutKey::O: return ctrl && !shift ? "AccelOpen();" : "";
    case ShortcutKey::S: return ctrl ? (shift ? "AccelSaveAs();" : "AccelSave();") : "";
    case ShortcutKey::F9: return ctrl && !shift ? "AccelCompile();" : "";
    case ShortcutKey::F8: return !ctrl && !shift ? "AccelRun();" : "";
    case ShortcutKey::F5:
    case ShortcutKey::Other: return "";
  }
  return "";
}

std::array<uint8_t, 8> EncodePlacement(const Placement& p) {
  std::array<uint8_t, 8> out{};
  const int values[] = {p.width, p.height, p.left, p.top};
  for (size_t i = 0; i < 4; ++i) {
    const auto v = static_cast<uint16_t>(static_cast<uint32_t>(values[i]) & 0xFFFF);
    out[i * 2] = static_cast<uint8_t>(v & 0xFF);
    out[i * 2 + 1] = static_cast<uint8_t>(v >> 8);
  }
  return out;
}

std::optional<Placement> DecodePlacement(const std::vector<uint8_t>& bytes) {
  if (bytes.size() != 8) return std::nullopt;
  int values[4];
  for (size_t i = 0; i < 4; ++i)
    values[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[i * 2] | (bytes[i * 2 + 1] << 8)));
  return Placement{values[0], values[1], values[2], values[3]};
}

Placement DefaultPlacement(int screen_width, int screen_height) {
  Placement p{700, 500, 0, 0};
  p.left = screen_width / 2 - p.width / 2;
  p.top = screen_height / 2 - p.height / 2;
  return p;
}

}  // namespace quillet::compiler_objects
