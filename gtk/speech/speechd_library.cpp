// Loads libspeechd with dlopen and looks up the functions the voice calls.
#include "gtk/speech/speechd_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <optional>

#include "gtk/base/library_symbol.h"

namespace quillet::speech {
namespace {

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
  bool complete =
      gtkutil::BindSymbol(handle, "spd_open2", lib.open2) && gtkutil::BindSymbol(handle, "spd_close", lib.close) &&
      gtkutil::BindSymbol(handle, "spd_say", lib.say) && gtkutil::BindSymbol(handle, "spd_cancel", lib.cancel) &&
      gtkutil::BindSymbol(handle, "spd_execute_command", lib.execute_command) &&
      gtkutil::BindSymbol(handle, "spd_execute_command_with_reply", lib.execute_command_with_reply) &&
      gtkutil::BindSymbol(handle, "spd_send_data", lib.send_data);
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
