// HeldKeys: which keys are held down now, from the presses and releases a window sees.
#pragma once

#include <cstdint>
#include <map>
#include <set>

namespace quillet::compiler_objects {

// The web engine hands a key press that its page left unhandled back to the window a second time,
// with the press's own time, and under load that can come after the key's release. Such a press is
// no new one: counting it would leave the key held down for ever.
class HeldKeys {
 public:
  // `code` is the key's hardware code, `time` the event's time in milliseconds.
  void Press(uint32_t code, uint32_t time);
  void Release(uint32_t code);
  bool Any() const { return !m_down.empty(); }

 private:
  std::set<uint32_t> m_down;               // keys held now
  std::map<uint32_t, uint32_t> m_pressed;  // each key's last press time
};

}  // namespace quillet::compiler_objects
