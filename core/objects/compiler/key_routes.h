// KeyRoutes: which pane a key event handed back by the web engine belongs to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace quillet::compiler_objects {

// The web engine hands a key event that its page left unhandled back to the window once more,
// with the event's own time, and the window passes it on to the pane that has the focus then.
// When the focus has moved to another pane meanwhile (a Tab released as the Tab before it leaves
// the page), the event lands in the wrong pane, and the pane it came from, still waiting for it,
// takes its next key for that one: the first key typed there later never reaches its page. The
// window remembers where each recent event went first and sends one that comes back to that pane.
class KeyRoutes {
 public:
  enum class Kind { Press, Release };

  // For an event reaching the window: the pane (an opaque pointer) to send it to instead of the
  // focused one, or nullptr to let it go on. `focus` is the pane with the focus now (nullptr for
  // none of the panes).
  const void* Route(Kind kind, uint32_t code, uint32_t time, const void* focus);

 private:
  struct Seen {
    Kind kind;
    uint32_t code;
    uint32_t time;
    const void* pane;
  };
  static constexpr std::size_t kRemembered = 32;
  std::deque<Seen> m_seen;
};

}  // namespace quillet::compiler_objects
