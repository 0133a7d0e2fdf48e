// HeldKeys: keys held down now, with presses handed back by the web engine told apart by time.
#include "core/objects/compiler/held_keys.h"

namespace quillet::compiler_objects {

void HeldKeys::Press(uint32_t code, uint32_t time) {
  auto last = m_pressed.find(code);
  if (last != m_pressed.end() && last->second == time) return;  // the same press, handed back
  m_pressed[code] = time;
  m_down.insert(code);
}

void HeldKeys::Release(uint32_t code) { m_down.erase(code); }

}  // namespace quillet::compiler_objects
