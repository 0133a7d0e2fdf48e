// The compiler window's shortcut table and stored placement.
#include "core/objects/compiler/host_window_rules.h"

namespace quillet::compiler_objects {

// With N and S, Shift chooses the second command; with the other keys, Shift turns the shortcut
// off. F5, F7 and F8 work only without Ctrl, F9 only with it. The returned views point at
// literals, so they stay valid.
std::string_view ShortcutCode(ShortcutKey key, bool ctrl, bool shift) {
  switch (key) {
    case ShortcutKey::N: return ctrl ? (shift ? "AccelNewFrom();" : "AccelNew();") : "";
    case ShortcutKey::O: return ctrl && !shift ? "AccelOpen();" : "";
    case ShortcutKey::S: return ctrl ? (shift ? "AccelSaveAs();" : "AccelSave();") : "";
    case ShortcutKey::F9: return ctrl && !shift ? "AccelCompile();" : "";
    case ShortcutKey::F8: return !ctrl && !shift ? "AccelRun();" : "";
    case ShortcutKey::F7: return !ctrl && !shift ? "AccelCheck();" : "";
    case ShortcutKey::F5: return !ctrl && !shift ? "AccelPreview();" : "";
    case ShortcutKey::Other: return "";
  }
  return "";
}

Placement DefaultPlacement(int screen_width, int screen_height) {
  Placement p{700, 500, 0, 0};
  // On a 1920 x 1080 screen this gives left 960 - 350 = 610 and top 540 - 250 = 290. A screen 600
  // wide gives left -50.
  p.left = screen_width / 2 - p.width / 2;
  p.top = screen_height / 2 - p.height / 2;
  return p;
}

Placement RestoredPlacement(std::optional<ByteView> stored, int screen_width, int screen_height) {
  if (stored) {
    // Two tests are needed: the decoding may fail, or succeed without a placement. A decoded
    // placement is returned as stored, without being fitted to the screen size.
    auto decoded = viewer::DecodePlacementValue(viewer::PlacementLayout::kFrame16, *stored);
    if (decoded && *decoded) return **decoded;
  }
  return DefaultPlacement(screen_width, screen_height);
}

}  // namespace quillet::compiler_objects
