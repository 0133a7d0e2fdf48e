// The control bar's voice: a front for the thread that talks to speech-dispatcher.
#include "gtk/speech/speech_voice.h"

#include <cstdio>

namespace quillet::speech {
namespace {

// The attempt that ran out of time, while its thread still waits for the service.
std::weak_ptr<SpeechWorker>& stalled_attempt() {
  static std::weak_ptr<SpeechWorker> attempt;
  return attempt;
}

}  // namespace

std::unique_ptr<objects::SpeechVoice> SpeechDispatcherVoice::Open(std::chrono::milliseconds limit) {
  const SpeechdLibrary* library = LoadSpeechdLibrary();
  if (!library) return nullptr;
  if (!stalled_attempt().expired()) return nullptr;
  // Starting the service takes seconds when it cannot run, so only the process's first attempt
  // may start it; later control bar objects try again without.
  static bool spawn_tried = false;
  auto worker = SpeechWorker::Start(*library, !spawn_tried);
  spawn_tried = true;
  switch (worker->WaitConnected(limit)) {
    case SpeechWorker::State::Ready:
      return std::unique_ptr<objects::SpeechVoice>(new SpeechDispatcherVoice(std::move(worker)));
    case SpeechWorker::State::Failed: return nullptr;
    case SpeechWorker::State::Connecting:
      std::fprintf(stderr, "Reading aloud is off: the speech service did not answer within %lld ms.\n",
                   static_cast<long long>(limit.count()));
      worker->Stop();
      stalled_attempt() = worker;
      return nullptr;
  }
  return nullptr;
}

SpeechDispatcherVoice::~SpeechDispatcherVoice() { m_worker->Stop(); }

void SpeechDispatcherVoice::Speak(const std::string& text) { m_worker->Speak(text); }

void SpeechDispatcherVoice::Cancel() { m_worker->Cancel(); }

objects::VoiceSlot& ProcessVoiceSlot() {
  static objects::VoiceSlot slot([] { return SpeechDispatcherVoice::Open(); });
  return slot;
}

}  // namespace quillet::speech
