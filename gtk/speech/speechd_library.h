// SpeechdLibrary: the speech service's client library (libspeechd), loaded at run time the first
// time a book needs speech, so a book starts on desktops that lack it.
#pragma once

#include <libspeechd.h>

namespace quillet::speech {

// The library's functions the voice uses. The header gives their types; nothing links them.
struct SpeechdLibrary {
  decltype(&spd_open2) open2;
  decltype(&spd_close) close;
  decltype(&spd_say) say;
  decltype(&spd_cancel) cancel;
  decltype(&spd_execute_command) execute_command;
  decltype(&spd_execute_command_with_reply) execute_command_with_reply;
  decltype(&spd_send_data) send_data;
};

// The file name the library is loaded by (its ABI version is part of it).
inline constexpr const char* kSpeechdLibraryName = "libspeechd.so.2";

// The library, loaded once per process and kept until it ends; nullptr when it cannot be loaded
// or lacks one of the functions. The first failure is explained once on standard error, with the
// package that provides the library.
const SpeechdLibrary* LoadSpeechdLibrary();

}  // namespace quillet::speech
