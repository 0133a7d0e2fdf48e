#include "gtk/bridge/socket_server.h"

#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "gtk/base/callback_guard.h"

namespace quillet::bridge {
namespace {

// Longest a reply may wait for room in a peer's socket before the connection is dropped.
constexpr int kWriteTimeoutMs = 10000;
// Largest greeting frame read before the peer has proved the token: the token and a process id.
constexpr uint32_t kMaxGreeting = 256;

bool equal_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Sends a reply on a non-blocking socket, waiting for room at most kWriteTimeoutMs in all, so a
// peer that stops reading cannot hold the UI thread.
bool write_all(int fd, const std::string& data) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd room{fd, POLLOUT, 0};
      if (poll(&room, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
      continue;
    }
    return false;
  }
  return true;
}

// A private folder for the socket: under $XDG_RUNTIME_DIR when it is set, else the temp folder.
Result<std::string> make_socket_dir() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  std::string base =
      (runtime && *runtime == '/' && g_file_test(runtime, G_FILE_TEST_IS_DIR)) ? runtime : g_get_tmp_dir();
  std::string tmpl = base + "/quillet-bridge-XXXXXX";
  if (!g_mkdtemp_full(tmpl.data(), 0700))
    return make_error(ErrorCode::Io, std::string("Cannot create the bridge folder: ") + std::strerror(errno), base);
  return tmpl;
}

}  // namespace

SocketServer::SocketServer(std::string token, RequestHandler on_request, DropHandler on_drop)
    : m_token(std::move(token)), m_on_request(std::move(on_request)), m_on_drop(std::move(on_drop)) {}

SocketServer::~SocketServer() {
  for (auto& [fd, c] : m_connections) {
    g_source_remove(c.source);
    close(fd);
  }
  m_connections.clear();
  if (m_listen_source) g_source_remove(m_listen_source);
  if (m_listen_fd >= 0) close(m_listen_fd);
  if (!m_socket_path.empty()) unlink(m_socket_path.c_str());
  if (!m_socket_dir.empty()) rmdir(m_socket_dir.c_str());
}

Status SocketServer::Listen() {
  auto dir = make_socket_dir();
  if (!dir) return dir.error();
  m_socket_dir = *dir;
  m_socket_path = m_socket_dir + "/socket";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (m_socket_path.size() >= sizeof addr.sun_path)
    return make_error(ErrorCode::Io, "Socket path too long", m_socket_path);
  std::memcpy(addr.sun_path, m_socket_path.c_str(), m_socket_path.size() + 1);
  m_listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m_listen_fd < 0 || bind(m_listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(m_listen_fd, 16) != 0)
    return make_error(ErrorCode::Io, std::string("Cannot open the bridge socket: ") + std::strerror(errno),
                      m_socket_path);
  m_listen_source = g_unix_fd_add(m_listen_fd, G_IO_IN, &SocketServer::on_accept, this);
  return {};
}

gboolean SocketServer::on_accept(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<SocketServer*>(data);
  gtkutil::guarded_void("bridge accept", [&] { self->accept_all(); });
  return G_SOURCE_CONTINUE;
}

void SocketServer::accept_all() {
  for (;;) {
    // Non-blocking: a frame is served only once it has arrived whole, so a peer that stalls in
    // the middle of one never holds the UI thread.
    int fd = accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // Only processes of this user may talk to us; they must then prove the token.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) {
      close(fd);
      continue;
    }
    Connection& c = m_connections[fd];
    c.peer = Peer{fd, m_next_serial++};
    c.source =
        g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &SocketServer::on_readable, this);
  }
}

gboolean SocketServer::on_readable(gint fd, GIOCondition, gpointer data) {
  auto* self = static_cast<SocketServer*>(data);
  bool keep = gtkutil::guarded(
      "bridge call", [&] { return self->serve_available(fd); }, false);
  if (!keep) self->drop(fd);
  return keep ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void SocketServer::drop(int fd) {
  auto found = m_connections.find(fd);
  if (found == m_connections.end()) return;
  uint64_t serial = found->second.peer.serial;
  close(fd);
  m_connections.erase(found);
  if (m_on_drop) m_on_drop(serial);
}

void SocketServer::DropAll() {
  std::vector<int> fds;
  for (auto& [fd, c] : m_connections) fds.push_back(fd);
  for (int fd : fds) {
    g_source_remove(m_connections[fd].source);
    drop(fd);
  }
}

// Reads what has arrived and answers every complete request. False ends the connection.
bool SocketServer::serve_available(int fd) {
  char chunk[65536];
  for (;;) {
    auto found = m_connections.find(fd);
    if (found == m_connections.end()) return false;
    // Until the peer has proved the token, only a small greeting is read and kept.
    const size_t limit = found->second.authenticated ? size_t{wire::kMaxFrame} : size_t{kMaxGreeting};
    const size_t most = wire::kFrameHeadSize + limit;
    ssize_t got = recv(fd, chunk, std::min(sizeof chunk, most - found->second.input.size() + 1), 0);
    if (got > 0) {
      found->second.input.append(chunk, static_cast<size_t>(got));
      if (found->second.input.size() > most) return false;
      continue;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    return false;
  }
  for (;;) {
    // Look the connection up again each time: a call may run the main loop and drop it.
    auto found = m_connections.find(fd);
    if (found == m_connections.end()) return false;
    std::string& input = found->second.input;
    if (input.size() < wire::kFrameHeadSize) return true;
    uint32_t n = wire::FrameLength(input.data());
    if (n > (found->second.authenticated ? wire::kMaxFrame : kMaxGreeting)) return false;
    if (input.size() - wire::kFrameHeadSize < n) return true;
    std::string body = input.substr(wire::kFrameHeadSize, n);
    input.erase(0, wire::kFrameHeadSize + size_t{n});
    if (!serve_frame(fd, body)) return false;
  }
}

// Checks the greeting of a new connection, and hands every later frame to the request handler.
// False ends the connection.
bool SocketServer::serve_frame(int fd, const std::string& body) {
  Connection& c = m_connections[fd];
  if (c.authenticated) return m_on_request(c.peer, body);
  wire::Reader r(body);
  if (static_cast<wire::Op>(r.u8()) != wire::Op::Hello) return false;
  std::string token_seen = r.text();
  r.u32();
  if (!r.ok() || !equal_constant_time(token_seen, m_token)) return false;
  c.authenticated = true;
  wire::Writer ok;
  ok.u8(1);
  return write_all(fd, ok.frame());
}

bool SocketServer::Reply(int fd, wire::Writer reply) {
  if (reply.frame().size() - wire::kFrameHeadSize > wire::kMaxFrame) {
    wire::Writer too_large = wire::FailureReply("The result is too large for the script bridge");
    return write_all(fd, too_large.frame());
  }
  return write_all(fd, reply.frame());
}

}  // namespace quillet::bridge
