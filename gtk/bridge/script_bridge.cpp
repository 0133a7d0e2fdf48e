// The UI-process side of the script bridge: the requests of the web processes' pages, answered
// from the script objects on the GTK main thread. The socket, the handles, the value conversion
// and the pages served live in files of their own.
#include "gtk/bridge/script_bridge.h"

#include <sys/random.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/scripting/dispatcher.h"
#include "gtk/bridge/extension_file.h"
#include "gtk/bridge/page_handles.h"
#include "gtk/bridge/served_pages.h"
#include "gtk/bridge/socket_server.h"
#include "gtk/bridge/value_conversion.h"
#include "gtk/bridge/wire.h"

namespace quillet::bridge {
namespace {

using scripting::MemberKind;
using scripting::ObjectRef;
using scripting::ScriptValue;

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

bool has_scheme(std::string_view url, const std::vector<std::string>& schemes) {
  for (const std::string& scheme : schemes)
    if (url.size() > scheme.size() && url[scheme.size()] == ':' &&
        g_ascii_strncasecmp(url.data(), scheme.data(), scheme.size()) == 0)
      return true;
  return false;
}

}  // namespace

struct ScriptBridge::Impl {
  using Peer = SocketServer::Peer;

  Impl(RootFactory root_factory, std::vector<std::string> book_schemes)
      : factory(std::move(root_factory)),
        schemes(std::move(book_schemes)),
        token(random_token()),
        server(
            token, [this](Peer peer, const std::string& body) { return serve_request(peer, body); },
            [this](uint64_t connection) { handles.ReleaseConnection(connection); }) {}

  RootFactory factory;
  std::vector<std::string> schemes;
  std::string token;
  // Declared in this order so that they go in the reverse: the pages first (no more releases
  // from their timers), then the connections, then the objects still held.
  PageHandles handles;
  SocketServer server;
  ServedPages pages{[this](uint64_t page) { handles.ReleasePage(page); }};

  // Answers one request of an authenticated connection. False ends the connection.
  bool serve_request(Peer peer, const std::string& body) {
    wire::Reader r(body);
    auto op = static_cast<wire::Op>(r.u8());
    switch (op) {
      case wire::Op::Release: {
        uint64_t page = r.u64();
        uint32_t handle = r.u32(), count = r.u32();
        uint64_t owner = handles.OwnerOf(peer.serial, page, false);
        if (r.ok() && owner && handles.table().Lookup(handle, owner)) handles.table().Release(handle, count);
        return r.ok();
      }
      case wire::Op::NewRoot: {
        uint64_t page = r.u64();
        std::string url = r.text();
        if (!r.ok()) return false;
        // Pages of views that are not attached get no root, and no owner entry that nothing would remove.
        return server.Reply(peer.fd, new_root(page, handles.OwnerOf(peer.serial, page, pages.Serves(page)), url));
      }
      case wire::Op::ClassInfo: {
        uint32_t id = r.u32();
        if (!r.ok()) return false;
        return server.Reply(peer.fd, class_info(id));
      }
      case wire::Op::Invoke: {
        wire::Writer reply = invoke(r, peer);
        if (!r.ok()) return false;
        // The connection may have been dropped while the call pumped the main loop.
        return server.IsOpen(peer.fd) && server.Reply(peer.fd, reply);
      }
      case wire::Op::Hello: return false;
    }
    return false;
  }

  wire::Writer new_root(uint64_t page, uint64_t owner, const std::string& url) {
    // Pages outside the book, and views never attached, get no window.external.
    if (!pages.Serves(page) || !has_scheme(url, schemes)) {
      wire::Writer none;
      none.u8(1).value(wire::Value{});
      return none;
    }
    ObjectRef root = factory ? factory(pages.Attached(page)) : nullptr;
    wire::Writer w;
    w.u8(1).value(root ? ToWire(ScriptValue(root), pages.Serves(page), owner, handles) : wire::Value{});
    return w;
  }

  wire::Writer class_info(uint32_t id) {
    const auto* table = handles.Members(id);
    if (!table) return wire::FailureReply("Unknown class");
    wire::Writer w;
    w.u8(1).u32(static_cast<uint32_t>(table->size()));
    for (const auto& m : *table) w.text(m.name).i32(m.dispid).u8(static_cast<uint8_t>(m.kind)).u8(m.argc);
    return w;
  }

  wire::Writer invoke(wire::Reader& r, Peer peer) {
    uint64_t page = r.u64();
    uint32_t handle = r.u32();
    int32_t dispid = r.i32();
    auto kind = static_cast<MemberKind>(r.u8());
    uint32_t argc = r.u32();
    // Every value takes at least one byte, so a count beyond the bytes left is a lie; checking it
    // first keeps a forged count from making us build a huge argument list.
    if (!r.ok() || argc > r.remaining()) return wire::FailureReply("Malformed call");
    std::vector<wire::Value> raw;
    for (uint32_t i = 0; i < argc && r.ok(); ++i) raw.push_back(r.value());
    if (!r.ok()) return wire::FailureReply("Malformed call");
    if (!pages.Serves(page)) return wire::FailureReply("Access denied");
    uint64_t owner = handles.OwnerOf(peer.serial, page, false);
    ObjectRef object = owner ? handles.table().Lookup(handle, owner) : nullptr;
    if (!object) return wire::FailureReply("The object is no longer available");
    const scripting::MemberInfo* member = scripting::FindMember(*object, dispid, kind);
    if (!member) return wire::FailureReply("Object doesn't support this property or method");
    std::vector<ScriptValue> args;
    for (const auto& v : raw) args.push_back(FromWire(v, owner, handles));
    auto result = scripting::CallMember(*object, *member, args);
    if (!result) return wire::FailureReply(result.error().message);
    wire::Writer w;
    w.u8(1).value(ToWire(*result, pages.Serves(page), owner, handles));
    return w;
  }
};

ScriptBridge::ScriptBridge(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ScriptBridge::~ScriptBridge() = default;

Result<std::unique_ptr<ScriptBridge>> ScriptBridge::Create(WebKitWebContext* context, RootFactory factory,
                                                           BridgeOptions options) {
  for (std::string& scheme : options.schemes) {
    if (scheme.empty() || scheme.find_first_of(":/") != std::string::npos)
      return make_error(ErrorCode::Invalid, "Not a URL scheme", scheme);
    for (char& ch : scheme) ch = g_ascii_tolower(ch);
  }
  auto impl = std::make_unique<Impl>(std::move(factory), std::move(options.schemes));
  auto extension_dir = InstallExtension(options.extension);
  if (!extension_dir) return extension_dir.error();
  QUILLET_TRY(impl->server.Listen());
  webkit_web_context_set_web_extensions_directory(context, extension_dir->c_str());
  GVariantBuilder schemes;
  g_variant_builder_init(&schemes, G_VARIANT_TYPE("as"));
  for (const std::string& scheme : impl->schemes) g_variant_builder_add(&schemes, "s", scheme.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new("(ssas)", impl->server.socket_path().c_str(), impl->token.c_str(), &schemes));
  // With the web process sandbox on, only listed paths are visible inside it.
  webkit_web_context_add_path_to_sandbox(context, extension_dir->c_str(), TRUE);
  webkit_web_context_add_path_to_sandbox(context, impl->server.socket_dir().c_str(), FALSE);
  return std::unique_ptr<ScriptBridge>(new ScriptBridge(std::move(impl)));
}

void ScriptBridge::AttachView(WebKitWebView* view) { m_impl->pages.Attach(view); }

void ScriptBridge::DetachView(WebKitWebView* view) { m_impl->pages.Detach(view); }

void ScriptBridge::ServeClosingPages(std::chrono::milliseconds bound) {
  m_impl->pages.ServeClosing(bound, [this] { return !m_impl->server.empty(); });
}

std::string ScriptBridge::SocketPathForTesting() const { return m_impl->server.socket_path(); }

void ScriptBridge::DropConnectionsForTesting() { m_impl->server.DropAll(); }

size_t ScriptBridge::LiveObjectCount() const { return m_impl->handles.table().size(); }

void CallPageScript(WebKitWebView* view, std::string_view call) {
  if (!view) return;
  std::string script = "try { " + std::string(call) + " } catch (e) { }";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace quillet::bridge
