// SpeechWorker: the thread that talks to the speech service, so that a slow or hung service never
// holds the window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "gtk/speech/speechd_library.h"

namespace quillet::speech {

// Connects to the service on its own thread, then carries out the texts and cancels it is given,
// in order. The user-interface thread only queues work and never waits on the service, except in
// WaitConnected, which is bounded. The thread holds the worker alive and ends after Stop, once
// its current call to the service returns (at once, for a service that answers).
class SpeechWorker : public std::enable_shared_from_this<SpeechWorker> {
 public:
  enum class State { Connecting, Ready, Failed };

  // Starts the thread. With `autospawn`, the library may start the service when none runs.
  static std::shared_ptr<SpeechWorker> Start(const SpeechdLibrary& library, bool autospawn);

  // The state once it is no longer Connecting, or Connecting when `limit` passed first.
  State WaitConnected(std::chrono::milliseconds limit);
  // Queues a text to be read after what is queued before it. A long text goes as one block of
  // pieces, the first short, so the reading starts before the service has taken in the rest.
  void Speak(std::string text);
  // Drops the queued texts and the pieces not handed over yet, then stops what the service reads.
  void Cancel();
  // Lets the thread end; queued work is dropped and the connection closed.
  void Stop();

  SpeechWorker(const SpeechdLibrary& library, bool autospawn) : m_library(library), m_autospawn(autospawn) {}

 private:
  struct Command {
    enum class Kind { Speak, Cancel } kind;
    std::string text;
  };

  void run();
  bool connect(bool autospawn);
  bool reconnect();
  bool cancelled_since(uint64_t generation);
  void speak(const std::string& text, uint64_t generation);
  bool say(const std::string& text);
  bool begin_block();
  bool say_in_block(const std::string& piece);
  void end_block();
  void cancel();

  const SpeechdLibrary& m_library;
  const bool m_autospawn;
  SPDConnection* m_connection = nullptr;  // owned and used by the thread alone, closed when it ends
  bool m_in_block = false;                // a block of pieces is open on the connection

  std::mutex m_mutex;  // guards the members below
  std::condition_variable m_changed;
  State m_state = State::Connecting;
  bool m_stopping = false;
  std::deque<Command> m_commands;
  uint64_t m_cancels = 0;  // counts Cancel calls; a speak in progress stops when it changes
};

}  // namespace quillet::speech
