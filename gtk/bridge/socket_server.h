// The UI process's end of the bridge socket: a private listening socket, the connections of the web
// processes (same user, then the token), and their requests cut into frames without ever blocking.
#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/base/result.h"
#include "gtk/bridge/wire.h"

namespace quillet::bridge {

class SocketServer {
 public:
  // One web process's connection; serial numbers are never reused.
  struct Peer {
    int fd = -1;
    uint64_t serial = 0;
  };
  // Answers one request of a connection that has proved the token; false ends the connection.
  // It may run the main loop, so the connection may be gone when it returns.
  using RequestHandler = std::function<bool(Peer peer, const std::string& body)>;
  // Runs when a connection ends, after its socket is closed.
  using DropHandler = std::function<void(uint64_t serial)>;

  SocketServer(std::string token, RequestHandler on_request, DropHandler on_drop);
  ~SocketServer();
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  // Opens the listening socket in a new private folder and accepts from the main loop.
  Status Listen();
  const std::string& socket_dir() const { return m_socket_dir; }
  const std::string& socket_path() const { return m_socket_path; }

  // Sends a reply; one the peer would refuse as too large becomes an error for the script instead.
  // False when the connection cannot take it.
  bool Reply(int fd, wire::Writer reply);
  bool IsOpen(int fd) const { return m_connections.count(fd) != 0; }
  bool empty() const { return m_connections.empty(); }
  // Hangs up on every connection, as a broken connection would.
  void DropAll();

 private:
  struct Connection {
    Peer peer;
    guint source = 0;
    bool authenticated = false;
    std::string input;  // bytes received but not yet served: at most one partial frame
  };

  static gboolean on_accept(gint, GIOCondition, gpointer data);
  static gboolean on_readable(gint fd, GIOCondition, gpointer data);
  void accept_all();
  bool serve_available(int fd);
  bool serve_frame(int fd, const std::string& body);
  void drop(int fd);

  std::string m_token;
  RequestHandler m_on_request;
  DropHandler m_on_drop;
  std::string m_socket_dir, m_socket_path;
  int m_listen_fd = -1;
  guint m_listen_source = 0;
  uint64_t m_next_serial = 1;
  std::unordered_map<int, Connection> m_connections;
};

}  // namespace quillet::bridge
