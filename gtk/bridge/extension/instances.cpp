#include "gtk/bridge/extension/instances.h"

#include <vector>

namespace quillet::bridge::extension {

Instances::Live* Instances::Find(uint32_t handle) {
  auto found = m_live.find(handle);
  return found == m_live.end() ? nullptr : &found->second;
}

void Instances::Remember(const InstanceRef& instance, JSCValue* object) {
  if (auto stale = m_live.find(instance->handle); stale != m_live.end()) {
    g_clear_object(&stale->second.weak);
    m_live.erase(stale);
  }
  m_live[instance->handle] = Live{instance, jsc_weak_value_new(object)};
}

// Our own wrapper passed back as an argument is found by identity. (Asking the engine whether an
// object is an instance of our class needs a global constructor of that name, and without one the
// question leaves a TypeError pending, which the page got after the call.)
std::optional<uint32_t> Instances::HandleOf(JSCValue* value) {
  for (auto& [handle, live] : m_live) {
    JSCValue* alive = live.weak ? jsc_weak_value_get_value(live.weak) : nullptr;
    bool same = alive == value;
    if (alive) g_object_unref(alive);
    if (same) return handle;
  }
  return std::nullopt;
}

void Instances::Release(Instance& instance, Connection& connection) {
  if (instance.dead) return;
  instance.dead = true;
  if (instance.received == 0) return;
  wire::Writer w;
  w.u8(static_cast<uint8_t>(wire::Op::Release)).u64(instance.page_id).u32(instance.handle).u32(instance.received);
  connection.SendIfConnected(w);
}

void Instances::Forget(const InstanceRef& instance) {
  auto found = m_live.find(instance->handle);
  if (found != m_live.end() && found->second.instance == instance) {
    g_clear_object(&found->second.weak);
    m_live.erase(found);
  }
}

void Instances::ReleaseFrame(uint64_t frame_id, uint64_t current_generation, Connection& connection) {
  std::vector<InstanceRef> doomed;
  for (auto& [handle, live] : m_live)
    if (live.instance->frame_id == frame_id && live.instance->generation < current_generation)
      doomed.push_back(live.instance);
  for (auto& instance : doomed) {
    Release(*instance, connection);
    Forget(instance);
  }
}

void Instances::KillAll() {
  for (auto& [handle, live] : m_live) {
    live.instance->dead = true;
    g_clear_object(&live.weak);
  }
  m_live.clear();
}

}  // namespace quillet::bridge::extension
