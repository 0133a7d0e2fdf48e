// Loads libspeechd with dlopen and looks up the functions the voice calls.
#include "gtk/speech/speechd_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <optional>

namespace quillet::speech {
namespace {

template <class Fn>
bool bind(void* handle, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(handle, name));
  return slot != nullptr;
}

std::optional<SpeechdLibrary> load() {
  // Never closed: the voice's worker thread may still be inside the library at exit.
  void* handle = dlopen(kSpeechdLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr,
                 "Reading aloud is off: the speech client library cannot be loaded (%s).\n"
                 "Install libspeechd2 (Debian, Ubuntu) or speech-dispatcher-libs (Fedora) to use it.\n",
                 dlerror());
    return std::nullopt;
  }
  SpeechdLibrary lib{};
  bool complete = bind(handle, "spd_open2", lib.open2) && bind(handle, "spd_close", lib.close) &&
                  bind(handle, "spd_say", lib.say) && bind(handle, "spd_cancel", lib.cancel) &&
                  bind(handle, "spd_execute_command", lib.execute_command) &&
                  bind(handle, "spd_execute_command_with_reply", lib.execute_command_with_reply) &&
                  bind(handle, "spd_send_data", lib.send_data);
  if (!complete) {
    std::fprintf(stderr, "Reading aloud is off: %s lacks a function (%s).\n", kSpeechdLibraryName, dlerror());
    return std::nullopt;
  }
  return lib;
}

}  // namespace

const SpeechdLibrary* LoadSpeechdLibrary() {
  static const std::optional<SpeechdLibrary> library = load();
  return library ? &*library : nullptr;
}

}  // namespace quillet::speech
