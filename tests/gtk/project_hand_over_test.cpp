// The compiler's hand-over socket: a second start's project file reaches the running compiler
// from the same user only, and nothing else at the socket's name is touched.
#include "apps/quillet/project_hand_over.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/gtk/gtk_test.h"
#include "tests/support/temp_dir.h"

namespace quillet::compiler_app {
namespace {

using namespace std::chrono_literals;

// Connects to the socket as a peer that writes these bytes as they stand.
void send_raw(const std::string& path, const std::string& bytes) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and at most size - 1 bytes are copied, so the path always ends in a
  // NUL. A path too long for sun_path would be cut short and name another file.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  // A fatal assertion returns from this helper only; the calling test records the failure and goes
  // on with its next line.
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Builds one text field as the wire has it: a 4-byte length, then the bytes. The length is passed
// apart from the bytes so that it can lie: text(40, "/short") announces 40 bytes and carries 6.
std::string text(uint32_t length, const std::string& bytes) {
  std::string out(reinterpret_cast<const char*>(&length), 4);  // little-endian on every machine we build for
  return out + bytes;
}

// Collects what the listener delivers. The callback holds this, so the object must not move or go
// while messages can still arrive.
struct Received {
  std::vector<HandOver> messages;
  void listen(HandOverListener& listener) {
    listener.Listen([this](const HandOver& m) { messages.push_back(m); });
  }
};

TEST(ProjectHandOverTest, SocketLiesBesideTheLock) {
  // A ".lock" ending is exchanged for ".sock"; a name without that ending just gets ".sock" added.
  EXPECT_EQ(HandOverSocketPath("/run/user/1000/quillet-compiler.lock"), "/run/user/1000/quillet-compiler.sock");
  EXPECT_EQ(HandOverSocketPath("/tmp/odd-name"), "/tmp/odd-name.sock");
}

TEST(ProjectHandOverTest, ProjectFileAndStartupIdArriveOnAnOwnerOnlySocket) {
  testing::TempDir dir;
  const std::string path = dir.str("hand.sock");
  HandOverListener listener(path);
  ASSERT_TRUE(listener.Listening());
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  Received received;
  received.listen(listener);
  const std::string file = "/home/ada/Books/tide tables \"2\".qlb";
  ASSERT_TRUE(SendHandOver(path, {file, "launcher-42_TIME1234"}));
  // Both messages go out before the wait below, so the empty startup id at index 1 also shows that
  // they arrive in the order sent.
  ASSERT_TRUE(SendHandOver(path, {file, ""}));
  ASSERT_TRUE(gtktest::wait_until([&] { return received.messages.size() == 2; }));
  EXPECT_EQ(received.messages[0].project_file, file);
  EXPECT_EQ(received.messages[0].startup_id, "launcher-42_TIME1234");
  EXPECT_EQ(received.messages[1].startup_id, "");
}

TEST(ProjectHandOverTest, MalformedMessagesAreDroppedAndTheNextOneStillArrives) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each entry breaks one rule. The path with a NUL has an honest length, 5 for '/', 'a', NUL,
  // 'b', 'c', and needs the explicit 4 in its constructor because a plain literal would stop at
  // the NUL.
  const Case cases[] = {
      {"a length beyond the limit", text(1u << 30, "x")},
      {"a NUL inside the path", text(5, std::string("/a\0b", 4) + "c") + text(0, "")},
      {"a message cut short", text(40, "/short")},
      {"an empty project file", text(0, "") + text(0, "")},
      {"no startup id", text(6, "/a.qlb")},
  };
  testing::TempDir dir;
  const std::string path = dir.str("hand.sock");
  HandOverListener listener(path);
  Received received;
  received.listen(listener);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    send_raw(path, c.bytes);
    ASSERT_TRUE(SendHandOver(path, {"/good.qlb", ""}));
    ASSERT_TRUE(gtktest::wait_until([&] { return !received.messages.empty(); }, 5s));
    // The good message alone proves little: a bad one delivered late would come as a second entry,
    // so the loop runs on before the count is checked.
    gtktest::run_for(100ms);
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages[0].project_file, "/good.qlb");
    received.messages.clear();
  }
}

TEST(ProjectHandOverTest, StaleSocketIsReplacedAndAnythingElseLeftAlone) {
  testing::TempDir dir;
  // A socket left by a compiler that crashed: nobody listens on it.
  const std::string stale = dir.str("stale.sock");
  {
    HandOverListener crashed(stale);
    ASSERT_TRUE(crashed.Listening());
    // The second hard link keeps the socket file whatever the listener does to its own name when
    // it goes. The rename then leaves that file under the old name with nobody behind it.
    ASSERT_EQ(::link(stale.c_str(), dir.str("keep.sock").c_str()), 0);
  }
  ASSERT_EQ(::rename(dir.str("keep.sock").c_str(), stale.c_str()), 0);
  EXPECT_FALSE(SendHandOver(stale, {"/a.qlb", ""})) << "nobody listens on a stale socket";
  HandOverListener listener(stale);
  EXPECT_TRUE(listener.Listening());

  const std::string file = dir.write("file.sock", "not a socket");
  HandOverListener refused(file);
  EXPECT_FALSE(refused.Listening());
  std::ifstream in(file);
  // Refusing to listen is not enough: the file that held the name must still have its contents.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a socket");
  EXPECT_FALSE(SendHandOver(file, {"/a.qlb", ""}));
}

}  // namespace
}  // namespace quillet::compiler_app
