// ProjectHandOver: how a second start of the compiler hands its project file to the running one.
#include "apps/quillet/project_hand_over.h"

#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/base/endian.h"
#include "gtk/pane/callback_guard.h"

namespace quillet::compiler_app {
namespace {

// A message is two texts, each a 32-bit little-endian length and its bytes: the project file,
// then the startup id. Paths are far shorter than this; anything longer is not ours.
constexpr uint32_t kMaxText = 16 * 1024;
constexpr int kReadTimeoutSeconds = 2;
constexpr int kConnectAttempts = 10;
constexpr useconds_t kConnectRetryMicros = 100 * 1000;

Error system_error(const char* what, const std::string& path) {
  return make_error(ErrorCode::Io, std::string(what) + ": " + std::strerror(errno), path);
}

std::optional<sockaddr_un> address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool peer_is_this_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

bool write_all(int fd, const std::byte* data, size_t size) {
  while (size > 0) {
    ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

bool read_all(int fd, std::byte* data, size_t size) {
  while (size > 0) {
    ssize_t got = ::recv(fd, data, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

void append_text(Bytes& out, const std::string& text) {
  std::array<std::byte, 4> length{};
  store_le<uint32_t>(length.data(), static_cast<uint32_t>(text.size()));
  out.insert(out.end(), length.begin(), length.end());
  for (char c : text) out.push_back(static_cast<std::byte>(c));
}

// One text of a message; nothing when the peer sends too much, too little, or a NUL byte.
std::optional<std::string> read_text(int fd) {
  std::array<std::byte, 4> length{};
  if (!read_all(fd, length.data(), length.size())) return std::nullopt;
  const uint32_t size = load_le<uint32_t>(length.data());
  if (size > kMaxText) return std::nullopt;
  std::string text(size, '\0');
  if (!read_all(fd, reinterpret_cast<std::byte*>(text.data()), size)) return std::nullopt;
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

}  // namespace

std::string HandOverSocketPath(const std::string& lock_path) {
  constexpr std::string_view kLock = ".lock";
  std::string base = lock_path;
  if (base.size() >= kLock.size() && base.compare(base.size() - kLock.size(), kLock.size(), kLock) == 0)
    base.resize(base.size() - kLock.size());
  return base + ".sock";
}

Status SendHandOver(const std::string& socket_path, const HandOver& message) {
  if (message.project_file.size() > kMaxText || message.startup_id.size() > kMaxText)
    return make_error(ErrorCode::TooLarge, "the project file's name is too long", message.project_file);
  const auto address = address_of(socket_path);
  if (!address) return make_error(ErrorCode::Invalid, "the socket's name is too long", socket_path);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return system_error("socket", socket_path);
  // The running compiler makes its socket right after it takes the lock: a start that comes in
  // between waits a moment for it.
  int connected = -1;
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
    if (connected == 0 || (errno != ENOENT && errno != ECONNREFUSED)) break;
    ::usleep(kConnectRetryMicros);
  }
  Status result;
  Bytes bytes;
  append_text(bytes, message.project_file);
  append_text(bytes, message.startup_id);
  if (connected != 0) result = system_error("connect", socket_path);
  else if (!peer_is_this_user(fd))
    result = make_error(ErrorCode::Invalid, "the socket belongs to another user", socket_path);
  else if (!write_all(fd, bytes.data(), bytes.size())) result = system_error("send", socket_path);
  ::close(fd);
  return result;
}

HandOverListener::HandOverListener(std::string socket_path) : m_path(std::move(socket_path)) {
  const auto address = address_of(m_path);
  if (!address) return;
  // Only a socket of this user can be a stale one of ours; anything else at the name stays.
  struct stat st{};
  if (::lstat(m_path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) return;
    ::unlink(m_path.c_str());
  }
  m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m_fd < 0) return;
  // Owner-only from the moment it exists.
  const mode_t old_mask = ::umask(0177);
  const bool bound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0;
  ::umask(old_mask);
  if (!bound || ::listen(m_fd, 8) != 0) {
    ::close(m_fd);
    m_fd = -1;
    if (bound) ::unlink(m_path.c_str());
  }
}

HandOverListener::~HandOverListener() {
  if (m_watch) g_source_remove(m_watch);
  if (m_fd < 0) return;
  ::close(m_fd);
  ::unlink(m_path.c_str());
}

void HandOverListener::Listen(std::function<void(const HandOver&)> received) {
  m_received = std::move(received);
  if (m_fd >= 0 && !m_watch) m_watch = g_unix_fd_add(m_fd, G_IO_IN, &HandOverListener::on_ready, this);
}

gboolean HandOverListener::on_ready(gint, GIOCondition, gpointer data) {
  gtkutil::guarded_void("hand-over", [&] { static_cast<HandOverListener*>(data)->accept_one(); });
  return G_SOURCE_CONTINUE;
}

// A sender writes its whole message right after it connects; one that stalls is given up after a
// short wait.
void HandOverListener::accept_one() {
  int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  std::optional<HandOver> message;
  if (peer_is_this_user(fd)) {
    timeval timeout{kReadTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    auto file = read_text(fd);
    auto id = file ? read_text(fd) : std::nullopt;
    if (file && id && !file->empty()) message = HandOver{std::move(*file), std::move(*id)};
  }
  ::close(fd);
  if (message && m_received) m_received(*message);
}

}  // namespace quillet::compiler_app
