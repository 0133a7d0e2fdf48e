// The UI-process side of the script bridge: the private socket, the authenticated connections of
// the web processes, and the dispatch of their calls onto script objects on the GTK main thread.
#include "gtk/bridge/script_bridge.h"

#include <glib-unix.h>
#include <sys/random.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/scripting/dispatcher.h"
#include "gtk/bridge/extension_file.h"
#include "gtk/bridge/wire.h"
#include "gtk/base/callback_guard.h"

namespace quillet::bridge {
namespace {

using scripting::MemberKind;
using scripting::ObjectRef;
using scripting::ScriptValue;

constexpr const char* kGcMessage = "quillet-bridge-gc";
// Longest a reply may wait for room in a peer's socket before the connection is dropped.
constexpr int kWriteTimeoutMs = 10000;
// Largest greeting frame read before the peer has proved the token: the token and a process id.
constexpr uint32_t kMaxGreeting = 256;
// How long a page whose view was destroyed may still call, so that its unload handlers reach us.
constexpr guint kClosingGraceMs = 5000;

std::string random_token() {
  unsigned char raw[32];
  size_t got = 0;
  while (got < sizeof raw) {
    ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string token;
  for (unsigned char b : raw) {
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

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

wire::Writer failure(std::string_view message) {
  wire::Writer w;
  w.u8(0).text(message);
  return w;
}

bool has_scheme(std::string_view url, const std::vector<std::string>& schemes) {
  for (const std::string& scheme : schemes)
    if (url.size() > scheme.size() && url[scheme.size()] == ':' &&
        g_ascii_strncasecmp(url.data(), scheme.data(), scheme.size()) == 0)
      return true;
  return false;
}

// A private folder for the socket: under $XDG_RUNTIME_DIR when it is set, else the temp folder.
Result<std::string> make_socket_dir() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  std::string base = (runtime && *runtime == '/' && g_file_test(runtime, G_FILE_TEST_IS_DIR)) ? runtime : g_get_tmp_dir();
  std::string tmpl = base + "/quillet-bridge-XXXXXX";
  if (!g_mkdtemp_full(tmpl.data(), 0700))
    return make_error(ErrorCode::Io, std::string("Cannot create the bridge folder: ") + std::strerror(errno), base);
  return tmpl;
}

}  // namespace

struct ScriptBridge::Impl {
  struct Connection {
    int fd = -1;
    guint source = 0;
    bool authenticated = false;
    uint64_t serial = 0;
    std::string input;  // bytes received but not yet served: at most one partial frame
  };

  WebKitWebContext* context = nullptr;
  RootFactory factory;
  std::vector<std::string> schemes;
  std::string token;
  std::string socket_dir, socket_path;
  int listen_fd = -1;
  guint listen_source = 0;
  std::unordered_map<int, Connection> connections;
  std::unordered_map<uint64_t, WebKitWebView*> views;  // attached, by page id
  std::unordered_map<uint64_t, guint> closing;  // pages whose view is gone -> end-of-grace timer
  scripting::HandleTable handles;
  // Handles belong to one page as seen by one web process: a page may move to another process
  // (and its old process go away) while the handles of the new one stay valid.
  std::map<std::pair<uint64_t, uint64_t>, uint64_t> owners;  // (connection serial, page) -> owner
  uint64_t next_owner = 1, next_serial = 1;
  std::map<const void*, uint32_t> class_ids;  // member table -> id
  std::vector<std::span<const scripting::MemberInfo>> classes;

  ~Impl() {
    for (auto& [page, view] : views) g_object_weak_unref(G_OBJECT(view), &Impl::view_gone, this);
    views.clear();
    for (auto& [page, timer] : closing) g_source_remove(timer);
    closing.clear();
    for (auto& [fd, c] : connections) {
      g_source_remove(c.source);
      close(fd);
    }
    connections.clear();
    handles.Clear();
    if (listen_source) g_source_remove(listen_source);
    if (listen_fd >= 0) close(listen_fd);
    if (!socket_path.empty()) unlink(socket_path.c_str());
    if (!socket_dir.empty()) rmdir(socket_dir.c_str());
  }

  Status listen_on_socket() {
    auto dir = make_socket_dir();
    if (!dir) return dir.error();
    socket_dir = *dir;
    socket_path = socket_dir + "/socket";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socket_path.size() >= sizeof addr.sun_path) return make_error(ErrorCode::Io, "Socket path too long", socket_path);
    std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
    listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_fd < 0 || bind(listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd, 16) != 0)
      return make_error(ErrorCode::Io, std::string("Cannot open the bridge socket: ") + std::strerror(errno), socket_path);
    listen_source = g_unix_fd_add(listen_fd, G_IO_IN, &Impl::on_accept, this);
    return {};
  }

  static gboolean on_accept(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    gtkutil::guarded_void("bridge accept", [&] { self->accept_all(); });
    return G_SOURCE_CONTINUE;
  }

  void accept_all() {
    for (;;) {
      // Non-blocking: a frame is served only once it has arrived whole, so a peer that stalls in
      // the middle of one never holds the UI thread.
      int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;
      // Only processes of this user may talk to us; they must then prove the token.
      ucred cred{};
      socklen_t len = sizeof cred;
      if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) {
        close(fd);
        continue;
      }
      Connection& c = connections[fd];
      c.fd = fd;
      c.serial = next_serial++;
      c.source = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &Impl::on_readable, this);
    }
  }

  static gboolean on_readable(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    bool keep = gtkutil::guarded("bridge call", [&] { return self->serve_available(fd); }, false);
    if (!keep) self->drop(fd);
    return keep ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }

  void drop(int fd) {
    auto found = connections.find(fd);
    if (found == connections.end()) return;
    uint64_t serial = found->second.serial;
    close(fd);
    connections.erase(found);
    release_owners([&](uint64_t conn, uint64_t) { return conn == serial; });
  }

  template <class Pred>
  void release_owners(Pred matches) {
    std::vector<uint64_t> doomed;
    for (auto it = owners.begin(); it != owners.end();) {
      if (matches(it->first.first, it->first.second)) {
        doomed.push_back(it->second);
        it = owners.erase(it);
      } else {
        ++it;
      }
    }
    for (uint64_t owner : doomed) handles.ReleaseOwner(owner);
  }

  // The owner of handles for a page of this connection; 0 when it has none yet and create is false.
  uint64_t owner_of(const Connection& c, uint64_t page, bool create) {
    auto found = owners.find({c.serial, page});
    if (found != owners.end()) return found->second;
    if (!create) return 0;
    return owners[{c.serial, page}] = next_owner++;
  }

  // Reads what has arrived and answers every complete request. False ends the connection.
  bool serve_available(int fd) {
    char chunk[65536];
    for (;;) {
      auto found = connections.find(fd);
      if (found == connections.end()) return false;
      // Until the peer has proved the token, only a small greeting is read and kept.
      const size_t limit = found->second.authenticated ? size_t{wire::kMaxFrame} : size_t{kMaxGreeting};
      ssize_t got = recv(fd, chunk, std::min(sizeof chunk, 4 + limit - found->second.input.size() + 1), 0);
      if (got > 0) {
        found->second.input.append(chunk, static_cast<size_t>(got));
        if (found->second.input.size() > 4 + limit) return false;
        continue;
      }
      if (got == 0) return false;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    for (;;) {
      // Look the connection up again each time: a call may run the main loop and drop it.
      auto found = connections.find(fd);
      if (found == connections.end()) return false;
      std::string& input = found->second.input;
      if (input.size() < 4) return true;
      const auto* head = reinterpret_cast<const unsigned char*>(input.data());
      uint32_t n = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
      if (n > (found->second.authenticated ? wire::kMaxFrame : kMaxGreeting)) return false;
      if (input.size() - 4 < n) return true;
      std::string body = input.substr(4, n);
      input.erase(0, 4 + size_t{n});
      if (!serve_frame(fd, body)) return false;
    }
  }

  // Answers one request. False ends the connection.
  bool serve_frame(int fd, const std::string& body) {
    wire::Reader r(body);
    auto op = static_cast<wire::Op>(r.u8());
    Connection* c = &connections[fd];
    if (!c->authenticated) {
      if (op != wire::Op::Hello) return false;
      std::string token_seen = r.text();
      r.u32();
      if (!r.ok() || !equal_constant_time(token_seen, token)) return false;
      c->authenticated = true;
      wire::Writer ok;
      ok.u8(1);
      return write_all(fd, ok.frame());
    }
    switch (op) {
      case wire::Op::Release: {
        uint64_t page = r.u64();
        uint32_t handle = r.u32(), count = r.u32();
        uint64_t owner = owner_of(*c, page, false);
        if (r.ok() && owner && handles.Lookup(handle, owner)) handles.Release(handle, count);
        return r.ok();
      }
      case wire::Op::NewRoot: {
        uint64_t page = r.u64();
        std::string url = r.text();
        if (!r.ok()) return false;
        // Pages of views that are not attached get no root, and no owner entry that nothing would remove.
        return send_reply(fd, new_root(page, owner_of(*c, page, serves(page)), url));
      }
      case wire::Op::ClassInfo: {
        uint32_t id = r.u32();
        if (!r.ok()) return false;
        return send_reply(fd, class_info(id));
      }
      case wire::Op::Invoke: {
        wire::Writer reply = invoke(r, *c);
        if (!r.ok()) return false;
        // The connection may have been dropped while the call pumped the main loop.
        return connections.count(fd) && send_reply(fd, reply);
      }
      case wire::Op::Hello: return false;
    }
    return false;
  }

  // A reply the peer would refuse as too large becomes an error for the script instead.
  bool send_reply(int fd, wire::Writer reply) {
    if (reply.frame().size() - 4 > wire::kMaxFrame) {
      wire::Writer too_large = failure("The result is too large for the script bridge");
      return write_all(fd, too_large.frame());
    }
    return write_all(fd, reply.frame());
  }

  WebKitWebView* attached(uint64_t page) const {
    auto found = views.find(page);
    return found == views.end() ? nullptr : found->second;
  }
  // Pages that may call: those of attached views, and for a short while those whose view has
  // just been destroyed, so that their unload handlers are served.
  bool serves(uint64_t page) const { return attached(page) || closing.count(page); }

  uint32_t class_id(const ObjectRef& object) {
    auto table = object->Members();
    auto [it, fresh] = class_ids.emplace(static_cast<const void*>(table.data()), static_cast<uint32_t>(classes.size() + 1));
    if (fresh) classes.push_back(table);
    return it->second;
  }

  wire::Value to_wire(const ScriptValue& v, uint64_t page, uint64_t owner) {
    wire::Value out;
    switch (v.type()) {
      case ScriptValue::Type::Empty: break;
      case ScriptValue::Type::Bool: out.tag = wire::Tag::Bool; out.b = v.as_bool(); break;
      case ScriptValue::Type::Int: out.tag = wire::Tag::Int; out.i = v.as_int(); break;
      case ScriptValue::Type::Double: out.tag = wire::Tag::Double; out.d = v.as_double(); break;
      case ScriptValue::Type::Text: out.tag = wire::Tag::Text; out.text = v.as_text(); break;
      case ScriptValue::Type::Object:
        // Objects only go to pages still served; a page detached during the call gets nothing.
        if (v.as_object() && serves(page)) {
          out.tag = wire::Tag::Object;
          out.class_id = class_id(v.as_object());
          out.handle = handles.Hold(v.as_object(), owner);
        }
        break;
    }
    return out;
  }

  ScriptValue from_wire(const wire::Value& v, uint64_t owner) {
    switch (v.tag) {
      case wire::Tag::Empty: return {};
      case wire::Tag::Bool: return ScriptValue(v.b);
      case wire::Tag::Int: return ScriptValue(v.i);
      case wire::Tag::Double: return ScriptValue(v.d);
      case wire::Tag::Text: return ScriptValue(v.text);
      case wire::Tag::Object: return ScriptValue(handles.Lookup(v.handle, owner));
    }
    return {};
  }

  wire::Writer new_root(uint64_t page, uint64_t owner, const std::string& url) {
    // Pages outside the book, and views never attached, get no window.external.
    if (!serves(page) || !has_scheme(url, schemes)) {
      wire::Writer none;
      none.u8(1).value(wire::Value{});
      return none;
    }
    ObjectRef root = factory ? factory(attached(page)) : nullptr;
    wire::Writer w;
    w.u8(1).value(root ? to_wire(ScriptValue(root), page, owner) : wire::Value{});
    return w;
  }

  wire::Writer class_info(uint32_t id) {
    if (id == 0 || id > classes.size()) return failure("Unknown class");
    auto table = classes[id - 1];
    wire::Writer w;
    w.u8(1).u32(static_cast<uint32_t>(table.size()));
    for (const auto& m : table) w.text(m.name).i32(m.dispid).u8(static_cast<uint8_t>(m.kind)).u8(m.argc);
    return w;
  }

  wire::Writer invoke(wire::Reader& r, const Connection& c) {
    uint64_t page = r.u64();
    uint32_t handle = r.u32();
    int32_t dispid = r.i32();
    auto kind = static_cast<MemberKind>(r.u8());
    uint32_t argc = r.u32();
    // Every value takes at least one byte, so a count beyond the bytes left is a lie; checking it
    // first keeps a forged count from making us build a huge argument list.
    if (!r.ok() || argc > r.remaining()) return failure("Malformed call");
    std::vector<wire::Value> raw;
    for (uint32_t i = 0; i < argc && r.ok(); ++i) raw.push_back(r.value());
    if (!r.ok()) return failure("Malformed call");
    if (!serves(page)) return failure("Access denied");
    uint64_t owner = owner_of(c, page, false);
    ObjectRef object = owner ? handles.Lookup(handle, owner) : nullptr;
    if (!object) return failure("The object is no longer available");
    const scripting::MemberInfo* member = scripting::FindMember(*object, dispid, kind);
    if (!member) return failure("Object doesn't support this property or method");
    std::vector<ScriptValue> args;
    for (const auto& v : raw) args.push_back(from_wire(v, owner));
    auto result = scripting::CallMember(*object, *member, args);
    if (!result) return failure(result.error().message);
    wire::Writer w;
    w.u8(1).value(to_wire(*result, page, owner));
    return w;
  }

  // The page's unload handlers may still call for a while; then what it held is released.
  void begin_closing(uint64_t page) {
    struct Grace {
      Impl* self;
      uint64_t page;
    };
    guint timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, kClosingGraceMs,
        [](gpointer data) -> gboolean {
          auto* grace = static_cast<Grace*>(data);
          gtkutil::guarded_void("bridge page closed", [&] {
            grace->self->closing.erase(grace->page);
            grace->self->end_page(grace->page);
          });
          return G_SOURCE_REMOVE;
        },
        new Grace{this, page}, [](gpointer data) { delete static_cast<Grace*>(data); });
    if (auto old = closing.find(page); old != closing.end()) g_source_remove(old->second);
    closing[page] = timer;
  }

  void end_page(uint64_t page) {
    release_owners([&](uint64_t, uint64_t p) { return p == page; });
  }

  void end_closing() {
    auto ending = std::move(closing);
    closing.clear();
    for (auto& [page, timer] : ending) {
      g_source_remove(timer);
      end_page(page);
    }
  }

  // Serves calls of closing pages until every web process has hung up or the bound passes. The
  // engine needs the main loop to send the pages their close, so the loop runs meanwhile.
  void serve_closing(std::chrono::milliseconds bound) {
    bool late = false;
    guint alarm = g_timeout_add(static_cast<guint>(std::max<int64_t>(bound.count(), 0)),
                                [](gpointer data) -> gboolean {
                                  *static_cast<bool*>(data) = true;
                                  return G_SOURCE_REMOVE;
                                },
                                &late);
    while (!late && !closing.empty() && !connections.empty()) g_main_context_iteration(nullptr, TRUE);
    if (!late) g_source_remove(alarm);
    end_closing();
  }

  static void view_gone(gpointer data, GObject* view) {
    auto* self = static_cast<Impl*>(data);
    gtkutil::guarded_void("bridge view gone", [&] {
      for (auto it = self->views.begin(); it != self->views.end(); ++it) {
        if (G_OBJECT(it->second) == view) {
          uint64_t page = it->first;
          self->views.erase(it);
          self->begin_closing(page);
          return;
        }
      }
    });
  }
};

ScriptBridge::ScriptBridge(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ScriptBridge::~ScriptBridge() = default;

Result<std::unique_ptr<ScriptBridge>> ScriptBridge::Create(WebKitWebContext* context, RootFactory factory,
                                                           BridgeOptions options) {
  auto impl = std::make_unique<Impl>();
  impl->context = context;
  impl->factory = std::move(factory);
  for (std::string& scheme : options.schemes) {
    if (scheme.empty() || scheme.find_first_of(":/") != std::string::npos)
      return make_error(ErrorCode::Invalid, "Not a URL scheme", scheme);
    for (char& ch : scheme) ch = g_ascii_tolower(ch);
  }
  impl->schemes = std::move(options.schemes);
  impl->token = random_token();
  auto extension_dir = InstallExtension();
  if (!extension_dir) return extension_dir.error();
  QUILLET_TRY(impl->listen_on_socket());
  webkit_web_context_set_web_extensions_directory(context, extension_dir->c_str());
  GVariantBuilder schemes;
  g_variant_builder_init(&schemes, G_VARIANT_TYPE("as"));
  for (const std::string& scheme : impl->schemes) g_variant_builder_add(&schemes, "s", scheme.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new("(ssas)", impl->socket_path.c_str(), impl->token.c_str(), &schemes));
  // With the web process sandbox on, only listed paths are visible inside it.
  webkit_web_context_add_path_to_sandbox(context, extension_dir->c_str(), TRUE);
  webkit_web_context_add_path_to_sandbox(context, impl->socket_dir.c_str(), FALSE);
  return std::unique_ptr<ScriptBridge>(new ScriptBridge(std::move(impl)));
}

void ScriptBridge::AttachView(WebKitWebView* view) {
  uint64_t page = webkit_web_view_get_page_id(view);
  if (m_impl->views.count(page)) return;
  m_impl->views[page] = view;
  g_object_weak_ref(G_OBJECT(view), &Impl::view_gone, m_impl.get());
}

void ScriptBridge::DetachView(WebKitWebView* view) {
  uint64_t page = webkit_web_view_get_page_id(view);
  auto found = m_impl->views.find(page);
  if (found == m_impl->views.end()) return;
  g_object_weak_unref(G_OBJECT(view), &Impl::view_gone, m_impl.get());
  m_impl->views.erase(found);
  m_impl->release_owners([&](uint64_t, uint64_t p) { return p == page; });
}

void ScriptBridge::ServeClosingPages(std::chrono::milliseconds bound) { m_impl->serve_closing(bound); }

std::string ScriptBridge::SocketPathForTesting() const { return m_impl->socket_path; }

void ScriptBridge::DropConnectionsForTesting() {
  std::vector<int> fds;
  for (auto& [fd, c] : m_impl->connections) fds.push_back(fd);
  for (int fd : fds) {
    g_source_remove(m_impl->connections[fd].source);
    m_impl->drop(fd);
  }
}

size_t ScriptBridge::LiveObjectCount() const { return m_impl->handles.size(); }

void ScriptBridge::CollectGarbageForTesting(WebKitWebView* view) {
  webkit_web_view_send_message_to_page(view, webkit_user_message_new(kGcMessage, nullptr), nullptr, nullptr, nullptr);
}

void CallPageScript(WebKitWebView* view, std::string_view call) {
  if (!view) return;
  std::string script = "try { " + std::string(call) + " } catch (e) { }";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace quillet::bridge
