// SpeechDispatcherVoice: the desktop's speech service (speech-dispatcher) as the control bar's
// voice.
#pragma once

#include <glib.h>

#include <deque>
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

  // Queues the text and returns once the service holds its beginning. A long text goes as one
  // block of pieces, which the service reads one after the other: the first piece now, the
  // others from the main loop's idle time, so neither the start of the reading nor the window
  // waits while the service takes in a long page. Reconnects once when the service went away.
  void Speak(const std::string& text) override;
  // Drops the pieces not handed over yet, and what the service reads or holds.
  void Cancel() override;

 private:
  explicit SpeechDispatcherVoice(SPDConnection* connection) : m_connection(connection) {}
  bool reconnect();
  bool say(const std::string& text);
  bool begin_block();
  bool say_in_block(const std::string& piece);
  void end_block();
  static gboolean send_next(gpointer self);

  SPDConnection* m_connection;  // owned
  bool m_in_block = false;      // a block of pieces is open on the connection
  std::deque<std::string> m_waiting;  // pieces of the open block not handed over yet
  guint m_idle = 0;                   // the source sending m_waiting; removed with the voice
};

// The process's one voice slot, made from speech-dispatcher; it lives until the process ends.
objects::VoiceSlot& ProcessVoiceSlot();

}  // namespace quillet::speech
