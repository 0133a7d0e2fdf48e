// SpeechDispatcherVoice: the desktop's speech service (speech-dispatcher) as the control bar's
// voice.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "core/objects/control_bar_object.h"
#include "gtk/speech/speech_worker.h"

namespace quillet::speech {

// How long the window waits for a new connection to the service before it does without a voice.
inline constexpr std::chrono::milliseconds kConnectLimit{3000};

class SpeechDispatcherVoice : public objects::SpeechVoice {
 public:
  // A voice over a working connection to the service at its usual address (SPEECHD_ADDRESS when
  // set; the process's first attempt starts the service on demand as desktop programs do), or
  // nullptr when none can be made: the client library is missing, the service refuses, or it
  // does not answer within `limit`. The connection is made on the voice's own thread; the caller
  // waits for it at most `limit`. While an attempt that ran out of time still waits for its
  // service, a new one gives nullptr at once instead of waiting again.
  static std::unique_ptr<objects::SpeechVoice> Open(std::chrono::milliseconds limit = kConnectLimit);
  ~SpeechDispatcherVoice() override;

  // Queue the work and return at once; the voice's thread talks to the service.
  void Speak(const std::string& text) override;
  void Cancel() override;

 private:
  explicit SpeechDispatcherVoice(std::shared_ptr<SpeechWorker> worker) : m_worker(std::move(worker)) {}

  std::shared_ptr<SpeechWorker> m_worker;
};

// The process's one voice slot, made from speech-dispatcher; it lives until the process ends.
objects::VoiceSlot& ProcessVoiceSlot();

}  // namespace quillet::speech
