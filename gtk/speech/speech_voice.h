// SpeechDispatcherVoice: the desktop's speech service (speech-dispatcher) as the control bar's
// voice.
#pragma once

#include <memory>
#include <string>

#include "core/objects/control_bar_auto_obj.h"

#include <libspeechd.h>

namespace quillet::speech {

class SpeechDispatcherVoice : public objects::SpeechVoice {
 public:
  // A voice over a working connection to the service at its usual address (SPEECHD_ADDRESS when
  // set; the process's first attempt starts the service on demand as desktop programs do), or
  // nullptr when none can be made.
  static std::unique_ptr<objects::SpeechVoice> Open();
  ~SpeechDispatcherVoice() override;

  // Queue the text and return at once; reconnects once when the service went away meanwhile.
  void Speak(const std::string& text) override;
  void Cancel() override;

 private:
  explicit SpeechDispatcherVoice(SPDConnection* connection) : m_connection(connection) {}
  bool reconnect();

  SPDConnection* m_connection;  // owned
};

// The process's one voice slot, made from speech-dispatcher; it lives until the process ends.
objects::VoiceSlot& ProcessVoiceSlot();

}  // namespace quillet::speech
