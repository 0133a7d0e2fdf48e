// The speech service's connection and commands on a thread of their own.
#include "gtk/speech/speech_worker.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cstdlib>
#include <thread>

#include "gtk/speech/speech_pieces.h"

namespace quillet::speech {
namespace {

constexpr const char* kClientName = "quillet";
// A first piece the service takes in a few milliseconds, then pieces of a few milliseconds each.
constexpr size_t kFirstPiece = 512;
constexpr size_t kPiece = 2048;
// A service that stops answering after the connection was made fails each call after this long,
// so the thread does not wait on it forever.
constexpr time_t kCallLimitSeconds = 5;

void limit_calls(int socket) {
  timeval limit{kCallLimitSeconds, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

}  // namespace

std::shared_ptr<SpeechWorker> SpeechWorker::Start(const SpeechdLibrary& library, bool autospawn) {
  auto worker = std::make_shared<SpeechWorker>(library, autospawn);
  std::thread([worker] { worker->run(); }).detach();
  return worker;
}

SpeechWorker::State SpeechWorker::WaitConnected(std::chrono::milliseconds limit) {
  std::unique_lock lock(m_mutex);
  m_changed.wait_for(lock, limit, [this] { return m_state != State::Connecting; });
  return m_state;
}

void SpeechWorker::Speak(std::string text) {
  std::lock_guard lock(m_mutex);
  m_commands.push_back({Command::Kind::Speak, std::move(text)});
  m_changed.notify_all();
}

void SpeechWorker::Cancel() {
  std::lock_guard lock(m_mutex);
  m_commands.clear();
  m_commands.push_back({Command::Kind::Cancel, {}});
  ++m_cancels;
  m_changed.notify_all();
}

void SpeechWorker::Stop() {
  std::lock_guard lock(m_mutex);
  m_stopping = true;
  m_commands.clear();
  ++m_cancels;
  m_changed.notify_all();
}

void SpeechWorker::run() {
  const bool connected = connect(m_autospawn);
  {
    std::lock_guard lock(m_mutex);
    m_state = connected ? State::Ready : State::Failed;
    m_changed.notify_all();
  }
  if (!connected) return;
  for (;;) {
    Command command;
    uint64_t generation;
    {
      std::unique_lock lock(m_mutex);
      m_changed.wait(lock, [this] { return m_stopping || !m_commands.empty(); });
      if (m_stopping) break;
      command = std::move(m_commands.front());
      m_commands.pop_front();
      generation = m_cancels;
    }
    if (command.kind == Command::Kind::Speak) {
      speak(command.text, generation);
    } else {
      cancel();
    }
  }
  end_block();
  if (m_connection) m_library.close(m_connection);
  m_connection = nullptr;
}

bool SpeechWorker::connect(bool autospawn) {
  if (m_connection) m_library.close(m_connection);
  m_connection = nullptr;
  m_in_block = false;
  char* error = nullptr;
  m_connection = m_library.open2(kClientName, "reader", nullptr, SPD_MODE_SINGLE, nullptr, autospawn ? 1 : 0, &error);
  free(error);
  if (m_connection) limit_calls(m_connection->socket);
  return m_connection != nullptr;
}

// A later connection never starts the service: that was the first one's job.
bool SpeechWorker::reconnect() { return connect(false); }

bool SpeechWorker::cancelled_since(uint64_t generation) {
  std::lock_guard lock(m_mutex);
  return m_stopping || m_cancels != generation;
}

void SpeechWorker::speak(const std::string& text, uint64_t generation) {
  std::vector<std::string> pieces = SpeechPieces(text, kFirstPiece, kPiece);
  if (pieces.empty()) return;
  // A short text, or a service that refuses blocks, gets the text as one message.
  if (pieces.size() < 2 || !begin_block()) {
    say(text);
    return;
  }
  for (const std::string& piece : pieces) {
    if (cancelled_since(generation) || !say_in_block(piece)) break;
  }
  end_block();
}

bool SpeechWorker::say(const std::string& text) {
  if (m_connection && m_library.say(m_connection, SPD_TEXT, text.c_str()) >= 0) return true;
  return reconnect() && m_library.say(m_connection, SPD_TEXT, text.c_str()) >= 0;
}

// Messages of one block are read in order, each after the one before; a message of the same
// priority outside a block would cut short the one being read.
bool SpeechWorker::begin_block() {
  auto open = [this] {
    return m_connection && m_library.execute_command(m_connection, "SET SELF PRIORITY TEXT") == 0 &&
           m_library.execute_command(m_connection, "BLOCK BEGIN") == 0;
  };
  m_in_block = open() || (reconnect() && open());
  return m_in_block;
}

// spd_say sets the priority first, which the service refuses inside a block, so a piece of a block
// goes as a bare SPEAK: the command, the data, and the line that ends it.
bool SpeechWorker::say_in_block(const std::string& piece) {
  if (!m_connection || m_library.execute_command(m_connection, "SPEAK") != 0) return false;
  free(m_library.send_data(m_connection, SpeakData(piece).c_str(), SPD_NO_REPLY));
  char* reply = nullptr;
  int ended = m_library.execute_command_with_reply(m_connection, "\r\n.", &reply);
  free(reply);
  return ended == 0;
}

void SpeechWorker::end_block() {
  if (m_in_block && m_connection) m_library.execute_command(m_connection, "BLOCK END");
  m_in_block = false;
}

// The service refuses a cancel inside a block, so the block is closed first.
void SpeechWorker::cancel() {
  end_block();
  if (m_connection && m_library.cancel(m_connection) == 0) return;
  if (reconnect()) m_library.cancel(m_connection);
}

}  // namespace quillet::speech
