// The extension's end of the bridge socket: one blocking connection to the UI process, over which
// every request waits for its reply; a lost connection is made again on the next request.
#pragma once

#include <functional>
#include <string>

#include "gtk/bridge/wire.h"

namespace quillet::bridge::extension {

class Connection {
 public:
  // `forget_objects` runs before every attempt to connect: objects handed out over an earlier
  // connection died with it.
  Connection(std::string socket_path, std::string token, std::function<void()> forget_objects);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& socket_path() const { return m_socket_path; }

  // Connects and proves the token.
  bool Connect();
  // Sends a request and reads its reply body; false when the UI process cannot be reached. A lost
  // connection is made again; the request is then repeated only when it names no object of the
  // old connection (may_repeat), as those died with it.
  bool RoundTrip(wire::Writer& request, std::string& reply, bool may_repeat = true);
  // Sends a message that has no reply when a connection is open (objects of a closed one are gone
  // on the other side already); a failed send drops the connection.
  void SendIfConnected(wire::Writer& message);

 private:
  bool write_all(const std::string& data);
  bool read_exact(char* out, size_t size);
  bool exchange(wire::Writer& request, std::string& reply);
  void drop();

  int m_fd = -1;
  std::string m_socket_path;
  std::string m_token;
  std::function<void()> m_forget_objects;
};

}  // namespace quillet::bridge::extension
