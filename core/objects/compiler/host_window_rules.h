// Rules of the compiler's host window that need no window: its shortcut keys and the stored
// window placement.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillet::compiler_objects {

// The keys the shortcut table knows; every other key is Other.
enum class ShortcutKey { N, O, S, F5, F8, F9, Other };

// The control-bar page code for a key pressed with the given modifier states ("AccelNew();" for
// Ctrl+N and so on), or "" when the combination is no shortcut.
std::string_view ShortcutCode(ShortcutKey key, bool ctrl, bool shift);

struct Placement {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
};

// The stored form: four signed 16-bit little-endian numbers, width, height, left, top, each cut
// to its low 16 bits.
std::array<uint8_t, 8> EncodePlacement(const Placement& p);
// Reads the stored form back (sign-extended); nullopt unless it is exactly 8 bytes.
std::optional<Placement> DecodePlacement(const std::vector<uint8_t>& bytes);

// 700 x 500 centred on a screen of the given size (div truncating toward zero).
Placement DefaultPlacement(int screen_width, int screen_height);

}  // namespace quillet::compiler_objects
