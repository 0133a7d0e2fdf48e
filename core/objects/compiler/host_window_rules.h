// Rules of the compiler's host window that need no window: its shortcut keys and the stored
// window placement.
#pragma once

#include <optional>
#include <string_view>

#include "core/viewer/placement_value.h"

namespace quillet::compiler_objects {

// The keys the shortcut table knows; every other key is Other.
enum class ShortcutKey { N, O, S, F5, F7, F8, F9, Other };

// The control-bar page code for a key pressed with the given modifier states ("AccelNew();" for
// Ctrl+N and so on), or "" when the combination is no shortcut.
std::string_view ShortcutCode(ShortcutKey key, bool ctrl, bool shift);

// Width, height, left and top of the window, stored as placement_value.h's kFrame16 layout.
using Placement = viewer::StoredPlacement;

// 700 x 500 centred on a screen of the given size (div truncating toward zero).
Placement DefaultPlacement(int screen_width, int screen_height);

// Where the window opens: the stored value when it holds exactly 8 bytes, otherwise (no value, or
// one of any other length) the default placement on a screen of the given size.
Placement RestoredPlacement(std::optional<ByteView> stored, int screen_width, int screen_height);

}  // namespace quillet::compiler_objects
