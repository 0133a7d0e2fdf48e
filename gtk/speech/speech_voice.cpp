// The control bar's voice over libspeechd.
#include "gtk/speech/speech_voice.h"

#include <cstdlib>

namespace quillet::speech {
namespace {

constexpr const char* kClientName = "quillet";

// The service is started on demand only by the first attempt of the process: starting it takes
// seconds when it cannot run, and later control bar objects try again.
SPDConnection* connect() {
  static bool spawn_tried = false;
  int autospawn = spawn_tried ? 0 : 1;
  spawn_tried = true;
  char* error = nullptr;
  SPDConnection* connection =
      spd_open2(kClientName, "reader", nullptr, SPD_MODE_SINGLE, nullptr, autospawn, &error);
  free(error);
  return connection;
}

}  // namespace

std::unique_ptr<objects::SpeechVoice> SpeechDispatcherVoice::Open() {
  SPDConnection* connection = connect();
  if (!connection) return nullptr;
  return std::unique_ptr<objects::SpeechVoice>(new SpeechDispatcherVoice(connection));
}

SpeechDispatcherVoice::~SpeechDispatcherVoice() {
  if (m_connection) spd_close(m_connection);
}

bool SpeechDispatcherVoice::reconnect() {
  if (m_connection) spd_close(m_connection);
  m_connection = connect();
  return m_connection != nullptr;
}

void SpeechDispatcherVoice::Speak(const std::string& text) {
  if (m_connection && spd_say(m_connection, SPD_TEXT, text.c_str()) >= 0) return;
  if (reconnect()) spd_say(m_connection, SPD_TEXT, text.c_str());
}

void SpeechDispatcherVoice::Cancel() {
  if (m_connection && spd_cancel(m_connection) == 0) return;
  if (reconnect()) spd_cancel(m_connection);
}

objects::VoiceSlot& ProcessVoiceSlot() {
  static objects::VoiceSlot slot(&SpeechDispatcherVoice::Open);
  return slot;
}

}  // namespace quillet::speech
