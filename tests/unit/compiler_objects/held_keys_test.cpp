// Keys held down, with the presses the web engine hands back to the window told apart.
#include "core/objects/compiler/held_keys.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet::compiler_objects {
namespace {

// Each case plays a short run of presses and releases on a fresh object and then asks whether any
// key is still held. A press is known by its key together with its time, so the same pair arriving
// again must not count as a second press, even after the release.
struct HeldCase {
  const char* what;
  std::function<void(HeldKeys&)> events;
  bool held;
};

TEST(HeldKeysTest, CountsEachPressOnceWhenItComesBack) {
  constexpr uint32_t kShift = 50, kE = 26;
  // Press at 100, release, press at 100 leaves nothing held, while a second press at 180 is a new
  // one and holds the key. The same time on a different key is new as well.
  const HeldCase cases[] = {
      {"nothing pressed", [](HeldKeys&) {}, false},
      {"a key down", [](HeldKeys& k) { k.Press(kShift, 100); }, true},
      {"pressed and released", [](HeldKeys& k) { k.Press(kShift, 100), k.Release(kShift); }, false},
      {"handed back before the release",
       [](HeldKeys& k) { k.Press(kShift, 100), k.Press(kShift, 100), k.Release(kShift); }, false},
      {"handed back after the release (the engine under load)",
       [](HeldKeys& k) { k.Press(kShift, 100), k.Release(kShift), k.Press(kShift, 100); }, false},
      {"pressed again later", [](HeldKeys& k) { k.Press(kShift, 100), k.Release(kShift), k.Press(kShift, 180); }, true},
      {"another key still down", [](HeldKeys& k) { k.Press(kShift, 100), k.Press(kE, 100), k.Release(kShift); }, true},
      {"one key's press time does not hide another's",
       [](HeldKeys& k) { k.Press(kShift, 100), k.Release(kShift), k.Press(kE, 100); }, true},
  };
  for (const HeldCase& c : cases) {
    HeldKeys keys;
    c.events(keys);
    EXPECT_EQ(keys.Any(), c.held) << c.what;
  }
}

}  // namespace
}  // namespace quillet::compiler_objects
