// KeyRoutes: key events handed back by the web engine go to the pane they came from.
#include "core/objects/compiler/key_routes.h"

namespace quillet::compiler_objects {

const void* KeyRoutes::Route(Kind kind, uint32_t code, uint32_t time, const void* focus) {
  for (const Seen& seen : m_seen)
    if (seen.kind == kind && seen.code == code && seen.time == time) return seen.pane != focus ? seen.pane : nullptr;
  m_seen.push_back(Seen{kind, code, time, focus});
  if (m_seen.size() > kRemembered) m_seen.pop_front();
  return nullptr;
}

}  // namespace quillet::compiler_objects
