// BindSymbol: one function of a library loaded at run time with dlopen, looked up into its slot.
#pragma once

#include <dlfcn.h>

namespace quillet::gtkutil {

// Looks `name` up in `handle` (the library and its own dependencies) into `slot`, typed as the
// library's header declares it; false when the library lacks it (dlerror() then says why).
template <class Fn>
bool BindSymbol(void* handle, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(handle, name));
  return slot != nullptr;
}

}  // namespace quillet::gtkutil
