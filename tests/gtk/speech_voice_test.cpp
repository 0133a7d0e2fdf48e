// The speech-dispatcher voice against a real server whose output module records what it is given.
#include "gtk/speech/speech_voice.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    std::system(("python3 " + script() + " stop " + folder).c_str());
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

TEST(SpeechVoiceNoServerTest, NoServiceGivesNoVoice) {
  TempDir dir;
  // An address where nothing listens, and no way to start a server there.
  std::string address = "unix_socket:" + dir.path().string() + "/none.sock";
  setenv("SPEECHD_ADDRESS", address.c_str(), 1);
  EXPECT_EQ(SpeechDispatcherVoice::Open(), nullptr);
  unsetenv("SPEECHD_ADDRESS");
}

}  // namespace
}  // namespace quillet::speech
