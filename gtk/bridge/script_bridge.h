// ScriptBridge: window.external for book pages, through a web-process extension that calls the
// UI process synchronously over a private, authenticated Unix socket.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/scripting/script_object.h"

namespace quillet::bridge {

// Makes the root object for one read of window.external in a document of `caller`. Called on the
// UI thread inside a bridge call; must not wait for a page. Returning nullptr leaves
// window.external undefined for that read.
using RootFactory = std::function<scripting::ObjectRef(WebKitWebView* caller)>;

// Which documents get a window.external: those whose address has one of these schemes (lower
// case, without ":"). The viewer serves its book as "quillet"; the test browser, which shows the
// author's pages from disk, adds "file".
struct BridgeOptions {
  std::vector<std::string> schemes{"quillet"};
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
  // window.external; pages of any other scheme, and views never attached, get none, and calls
  // from them are refused. The view
  // is detached by itself when it is destroyed; all objects its pages held are released then.
  void AttachView(WebKitWebView* view);
  void DetachView(WebKitWebView* view);

  // Number of native objects currently held by pages (roots and sub-objects). For tests.
  size_t LiveObjectCount() const;
  // Asks the view's web process to run a full garbage collection now; collected roots are then
  // reported back as released. For tests.
  void CollectGarbageForTesting(WebKitWebView* view);
  // The listening socket's path. For tests.
  std::string SocketPathForTesting() const;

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
