// The speech-dispatcher voice against a real server whose output module records what it is given.
#include "gtk/speech/speech_voice.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/gtk/gtk_test.h"
#include "tests/support/temp_dir.h"

namespace quillet::speech {
namespace {

using quillet::testing::TempDir;

std::string script() { return std::string(QUILLET_SOURCE_DIR) + "/tests/support/recording_speechd.py"; }

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SpeechVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = dir.path().string();
    std::string command = "python3 " + script() + " start " + folder + " > " + folder + "/address";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string address = read_file(folder + "/address");
    while (!address.empty() && address.back() == '\n') address.pop_back();
    setenv("SPEECHD_ADDRESS", address.c_str(), 1);
  }
  void TearDown() override {
    EXPECT_EQ(std::system(("python3 " + script() + " stop " + folder).c_str()), 0);
    unsetenv("SPEECHD_ADDRESS");
  }
  std::string spoken() { return read_file(folder + "/spoken.txt"); }

  TempDir dir;
  std::string folder;
};

TEST_F(SpeechVoiceTest, SpokenTextReachesTheServiceAndSpeakingGoesOnAfterACancel) {
  auto voice = SpeechDispatcherVoice::Open();
  ASSERT_NE(voice, nullptr);
  voice->Speak("Reading the first page aloud.");
  EXPECT_TRUE(gtktest::wait_until([&] { return spoken().find("first page") != std::string::npos; }));
  // A cancel leaves the connection usable: what is said after it is read.
  voice->Speak("One.");
  voice->Cancel();
  voice->Speak("After the cancel.");
  EXPECT_TRUE(gtktest::wait_until([&] { return spoken().find("After the cancel.") != std::string::npos; }));
}

// A page's worth of numbered lines, many pieces long.
std::string long_page() {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "Line " + std::to_string(i) + " of the long page.\n";
  return text;
}

// Every line, in order: the pieces of one text must not cut each other short.
TEST_F(SpeechVoiceTest, LongTextIsReadWholeAndInOrder) {
  auto voice = SpeechDispatcherVoice::Open();
  ASSERT_NE(voice, nullptr);
  voice->Speak(long_page());
  ASSERT_TRUE(
      gtktest::wait_until([&] { return spoken().find("Line 300 of") != std::string::npos; }, std::chrono::seconds(60)))
      << spoken().substr(spoken().size() > 600 ? spoken().size() - 600 : 0);
  std::string heard = spoken();
  size_t at = 0;
  for (int i = 1; i <= 300; ++i) {
    size_t next = heard.find("Line " + std::to_string(i) + " of", at);
    ASSERT_NE(next, std::string::npos) << "line " << i << " missing or out of order";
    at = next;
  }
}

TEST_F(SpeechVoiceTest, CancelDropsThePiecesNotHandedOver) {
  auto voice = SpeechDispatcherVoice::Open();
  ASSERT_NE(voice, nullptr);
  voice->Speak(long_page());
  voice->Cancel();
  voice->Speak("After the cancel.");
  ASSERT_TRUE(gtktest::wait_until([&] { return spoken().find("After the cancel.") != std::string::npos; }));
  gtktest::run_for(std::chrono::milliseconds(500));
  EXPECT_EQ(spoken().find("Line 300 of"), std::string::npos);
}

TEST(SpeechVoiceNoServerTest, NoServiceGivesNoVoice) {
  TempDir dir;
  // An address where nothing listens, and no way to start a server there.
  std::string address = "unix_socket:" + dir.path().string() + "/none.sock";
  setenv("SPEECHD_ADDRESS", address.c_str(), 1);
  EXPECT_EQ(SpeechDispatcherVoice::Open(), nullptr);
  unsetenv("SPEECHD_ADDRESS");
}

// A service that takes the connection and never says a word: its socket listens, and what the
// client writes stays unanswered.
class HungService {
 public:
  explicit HungService(const std::string& path) {
    m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_fd, 8) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~HungService() {
    if (m_fd >= 0) close(m_fd);
  }
  bool listening() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The window must not wait on a service that hangs: the attempt gives up after its time limit,
// and while it still hangs, later attempts give up at once instead of waiting again.
TEST(SpeechVoiceHungServiceTest, ServiceThatNeverAnswersGivesNoVoiceWithinTheLimit) {
  TempDir dir;
  const std::string socket_path = dir.path().string() + "/hung.sock";
  HungService service(socket_path);
  ASSERT_TRUE(service.listening());
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket_path).c_str(), 1);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SpeechDispatcherVoice::Open(std::chrono::milliseconds(400)), nullptr);
  EXPECT_LT(seconds_since(start), 2.0);

  start = std::chrono::steady_clock::now();
  EXPECT_EQ(SpeechDispatcherVoice::Open(std::chrono::milliseconds(400)), nullptr);
  EXPECT_LT(seconds_since(start), 0.2);
  unsetenv("SPEECHD_ADDRESS");
}

}  // namespace
}  // namespace quillet::speech
