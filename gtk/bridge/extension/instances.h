// The page-side wrappers of native handles: one script object per handle a document holds, and the
// release that gives a handle's hand-outs back when its wrapper is collected or its document goes.
#pragma once

#include <jsc/jsc.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "gtk/bridge/extension/connection.h"

namespace quillet::bridge::extension {

// One page-side wrapper of a native handle. `received` counts the hand-outs it stands for, which
// the release gives back; `dead` once released (document gone or collected).
struct Instance {
  uint32_t handle = 0;
  uint32_t class_id = 0;
  uint32_t received = 0;
  uint64_t page_id = 0;
  uint64_t frame_id = 0;
  uint64_t generation = 0;
  bool dead = false;
};
using InstanceRef = std::shared_ptr<Instance>;

class Instances {
 public:
  struct Live {
    InstanceRef instance;
    JSCWeakValue* weak = nullptr;
  };

  // The newest wrapper of a handle, or null.
  Live* Find(uint32_t handle);
  // Makes `object` the newest wrapper of the instance's handle, in place of any earlier one.
  void Remember(const InstanceRef& instance, JSCValue* object);
  // The handle whose newest wrapper is `value` itself; nullopt for any other value.
  std::optional<uint32_t> HandleOf(JSCValue* value);

  // Gives the instance's hand-outs back to the UI process, once, and marks it dead.
  static void Release(Instance& instance, Connection& connection);
  // Drops the instance's entry when it is still the newest wrapper of its handle.
  void Forget(const InstanceRef& instance);
  // Releases every wrapper of a frame's documents older than current_generation.
  void ReleaseFrame(uint64_t frame_id, uint64_t current_generation, Connection& connection);
  // Marks every wrapper dead and forgets it without a release: its connection is gone.
  void KillAll();

 private:
  std::unordered_map<uint32_t, Live> m_live;  // handle -> newest wrapper
};

}  // namespace quillet::bridge::extension
