// The control bar's voice over libspeechd.
#include "gtk/speech/speech_voice.h"

#include <cstdlib>

#include "gtk/pane/callback_guard.h"
#include "gtk/speech/speech_pieces.h"

namespace quillet::speech {
namespace {

constexpr const char* kClientName = "quillet";
// A first piece the service takes in a few milliseconds, then pieces that hold the main loop for
// about a frame each.
constexpr size_t kFirstPiece = 512;
constexpr size_t kPiece = 2048;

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
  if (m_idle) g_source_remove(m_idle);
  if (m_connection) spd_close(m_connection);
}

bool SpeechDispatcherVoice::reconnect() {
  m_in_block = false;
  if (m_connection) spd_close(m_connection);
  m_connection = connect();
  return m_connection != nullptr;
}

bool SpeechDispatcherVoice::say(const std::string& text) {
  if (m_connection && spd_say(m_connection, SPD_TEXT, text.c_str()) >= 0) return true;
  return reconnect() && spd_say(m_connection, SPD_TEXT, text.c_str()) >= 0;
}

// Messages of one block are read in order, each after the one before; a message of the same
// priority outside a block would cut short the one being read.
bool SpeechDispatcherVoice::begin_block() {
  auto open = [this] {
    return m_connection && spd_execute_command(m_connection, "SET SELF PRIORITY TEXT") == 0 &&
           spd_execute_command(m_connection, "BLOCK BEGIN") == 0;
  };
  m_in_block = open() || (reconnect() && open());
  return m_in_block;
}

// spd_say sets the priority first, which the service refuses inside a block, so a piece of a block
// goes as a bare SPEAK: the command, the data, and the line that ends it.
bool SpeechDispatcherVoice::say_in_block(const std::string& piece) {
  if (!m_connection || spd_execute_command(m_connection, "SPEAK") != 0) return false;
  free(spd_send_data(m_connection, SpeakData(piece).c_str(), SPD_NO_REPLY));
  char* reply = nullptr;
  int ended = spd_execute_command_with_reply(m_connection, "\r\n.", &reply);
  free(reply);
  return ended == 0;
}

void SpeechDispatcherVoice::end_block() {
  if (m_in_block && m_connection) spd_execute_command(m_connection, "BLOCK END");
  m_in_block = false;
}

void SpeechDispatcherVoice::Speak(const std::string& text) {
  std::vector<std::string> pieces = SpeechPieces(text, kFirstPiece, kPiece);
  auto next = pieces.begin();
  if (m_waiting.empty()) {
    // A short text, or a service that refuses blocks, gets the text as one message.
    if (pieces.size() < 2 || !begin_block()) {
      if (!pieces.empty()) say(text);
      return;
    }
    if (!say_in_block(*next)) {
      end_block();
      return;
    }
    ++next;
  }
  m_waiting.insert(m_waiting.end(), std::make_move_iterator(next), std::make_move_iterator(pieces.end()));
  if (!m_idle) m_idle = g_idle_add(&SpeechDispatcherVoice::send_next, this);
}

gboolean SpeechDispatcherVoice::send_next(gpointer self) {
  auto* voice = static_cast<SpeechDispatcherVoice*>(self);
  gtkutil::guarded_void("speech", [&] {
    if (voice->say_in_block(voice->m_waiting.front())) {
      voice->m_waiting.pop_front();
    } else {
      voice->m_waiting.clear();  // the service went away: the rest is not read
    }
  });
  if (!voice->m_waiting.empty()) return G_SOURCE_CONTINUE;
  voice->end_block();
  voice->m_idle = 0;
  return G_SOURCE_REMOVE;
}

// The service refuses a cancel inside a block, so the block is closed first.
void SpeechDispatcherVoice::Cancel() {
  m_waiting.clear();
  if (m_idle) g_source_remove(m_idle);
  m_idle = 0;
  end_block();
  if (m_connection && spd_cancel(m_connection) == 0) return;
  if (reconnect()) spd_cancel(m_connection);
}

objects::VoiceSlot& ProcessVoiceSlot() {
  static objects::VoiceSlot slot(&SpeechDispatcherVoice::Open);
  return slot;
}

}  // namespace quillet::speech
