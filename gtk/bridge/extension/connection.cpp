/*
 * Carries framed requests and replies over a blocking Unix stream socket. RoundTrip opens the
 * connection on demand through Connect, and both use exchange, which writes one frame and reads
 * back a head and a body. They share m_fd, where -1 means closed; a failed exchange ends in drop,
 * since a stream broken mid-frame has no known frame boundary.
 */
#include "gtk/bridge/extension/connection.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quillet::bridge::extension {

Connection::Connection(std::string socket_path, std::string token, std::function<void()> forget_objects)
    : m_socket_path(std::move(socket_path)), m_token(std::move(token)), m_forget_objects(std::move(forget_objects)) {}

bool Connection::write_all(const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE.
    ssize_t n = ::send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool Connection::read_exact(char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::recv(m_fd, out + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void Connection::drop() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool Connection::exchange(wire::Writer& request, std::string& reply) {
  if (!write_all(request.frame())) return false;
  char head[wire::kFrameHeadSize];
  if (!read_exact(head, sizeof head)) return false;
  uint32_t n = wire::FrameLength(head);
  // Bounds the length the peer sent before it sizes the buffer.
  if (n > wire::kMaxFrame) return false;
  reply.resize(n);
  return read_exact(reply.data(), n);
}

bool Connection::RoundTrip(wire::Writer& request, std::string& reply, bool may_repeat) {
  bool fresh = false;
  if (m_fd < 0) {
    if (!Connect()) return false;
    fresh = true;
  }
  if (exchange(request, reply)) return true;
  drop();
  // Connect runs before may_repeat is tested, so a request that must not be repeated still leaves
  // a new connection for the next one.
  if (fresh || !Connect() || !may_repeat) return false;
  if (exchange(request, reply)) return true;
  drop();
  return false;
}

void Connection::SendIfConnected(wire::Writer& message) {
  if (m_fd < 0) return;
  if (!write_all(message.frame())) drop();
}

bool Connection::Connect() {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The terminating NUL must fit too: with a 108-byte sun_path, 107 characters pass and 108 are
  // refused.
  if (m_socket_path.empty() || m_socket_path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, m_socket_path.c_str(), m_socket_path.size() + 1);
  if (m_forget_objects) m_forget_objects();
  m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return false;
  if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return drop(), false;
  wire::Writer hello;
  hello.u8(static_cast<uint8_t>(wire::Op::Hello)).text(m_token).u32(static_cast<uint32_t>(::getpid()));
  std::string reply;
  // Calls exchange directly, as RoundTrip could enter Connect again.
  if (!exchange(hello, reply) || reply.empty() || reply[0] != 1) return drop(), false;
  return true;
}

}  // namespace quillet::bridge::extension
