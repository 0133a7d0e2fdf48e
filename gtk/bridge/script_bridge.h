// ScriptBridge: window.external for book pages, through a web-process extension that calls the
// UI process synchronously over a private, authenticated Unix socket.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/scripting/script_object.h"

namespace quillet::bridge {

// Makes the root object for one read of window.external in a document of `caller`; `caller` is
// null when the view has been destroyed and its page is running its unload handlers. Called on
// the UI thread inside a bridge call; must not wait for a page. Returning nullptr leaves
// window.external undefined for that read.
using RootFactory = std::function<scripting::ObjectRef(WebKitWebView* caller)>;

// Which documents get a window.external: those whose address has one of these schemes (lower
// case, without ":"). The viewer serves its book as "quillet"; the test browser, which shows the
// author's pages from disk, adds "file".
struct BridgeOptions {
  std::vector<std::string> schemes{"quillet"};
  // The bytes of the web-process extension to load; empty for the one built into the program.
  std::string_view extension = {};
};

class ScriptBridge {
 public:
  // Writes the embedded extension into a private per-user cache folder (checked by size and hash,
  // rewritten when it differs), opens the listening socket in a private folder, and points the
  // context at both (extensions directory, initialization data with the socket path and a random
  // token, sandbox paths). Call before the context starts its web process, i.e. before the first
  // view of the context is created. The bridge must outlive every attached view's documents;
  // one bridge per context.
  static Result<std::unique_ptr<ScriptBridge>> Create(WebKitWebContext* context, RootFactory factory,
                                                      BridgeOptions options = {});
  ~ScriptBridge();
  ScriptBridge(const ScriptBridge&) = delete;
  ScriptBridge& operator=(const ScriptBridge&) = delete;

  // Gives documents of this view that are served from the book (a scheme of the options) a
  // window.external: documents whose own address and whose every ancestor's address is in the
  // book, and whose origin is not opaque (sandboxed frames get none). Pages of any other
  // scheme, and views never attached, get none, and calls from them are refused. A destroyed
  // view's page is still served for a few seconds, while its unload handlers run; then all
  // objects it held are released. DetachView ends all that at once.
  void AttachView(WebKitWebView* view);
  void DetachView(WebKitWebView* view);

  // Serves the calls of pages whose views have been destroyed (their unload handlers), running
  // the main loop until their web processes have ended or `bound` has passed; then releases what
  // those pages held. A program calls it after destroying its windows and leaving its main loop.
  void ServeClosingPages(std::chrono::milliseconds bound);

  // Number of native objects currently held by pages (roots and sub-objects). For tests.
  size_t LiveObjectCount() const;
  // The listening socket's path. For tests.
  std::string SocketPathForTesting() const;
  // Hangs up on every web process, as a broken connection would. For tests.
  void DropConnectionsForTesting();

  struct Impl;

 private:
  explicit ScriptBridge(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// Runs "try { " + call + " } catch (e) { }" in the view's main document, fire and forget: returns
// at once (also from inside a bridge call, where the script runs after the call returns) and
// ignores every failure, a missing document or function included.
void CallPageScript(WebKitWebView* view, std::string_view call);

}  // namespace quillet::bridge
