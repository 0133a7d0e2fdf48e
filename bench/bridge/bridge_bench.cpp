// Times script calls through the bridge in a real view: a method call on a cached sub-object,
// a property read that returns an object, and a read of window.external (a new root).
// Prints the median time of one call of each. Run under a display (xvfb-run).
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/objects/viewer_external.h"
#include "gtk/bridge/script_bridge.h"

namespace {

using namespace quillet;
using scripting::MemberInfo;
using scripting::MemberKind;

// A script object whose one method does almost nothing, so that the measured time is that of the
// bridge and not of the work behind the call.
class Twice : public scripting::ScriptObject {
 public:
  std::string_view ClassName() const override { return "Twice"; }
  std::span<const MemberInfo> Members() const override;
  Result<int32_t> Of(int32_t n) { return 2 * n; }
};
// The table that makes Of callable from script. It stands after the class because it takes the
// address of a member, and as a constant at namespace scope it outlives each span that Members
// returns.
constexpr MemberInfo kTwiceMembers[] = {scripting::Member<&Twice::Of>("Of", 1, MemberKind::Method)};
std::span<const MemberInfo> Twice::Members() const { return kTwiceMembers; }

// The least a viewer host can be: its actions do nothing and its paths are fixed. Only
// CreateSubObject matters here, since the page reaches Twice through `ext.Common`.
class Host : public objects::ViewerHost {
 public:
  void ProcessMessages() override {}
  void OpenStartPages() override {}
  void RunFile(const std::string&) override {}
  Result<Bytes> ExtractEntry(std::string_view) override { return Bytes{}; }
  std::string SystemTempDir() const override { return "/tmp/"; }
  std::string AppDir() const override { return "/tmp/"; }
  std::string EBookKey() const override { return "SOFTWARE\\eBook Quillet Books\\0-Bench"; }
  scripting::ObjectRef CreateSubObject(objects::SubObject which) override {
    // Sub-objects other than Common come back null; the page asks for none of them.
    return which == objects::SubObject::Common ? std::make_shared<Twice>() : nullptr;
  }
};

// Each sample times a batch of calls (the page clock is coarse); the median of the samples is
// reported per call, in milliseconds.
constexpr const char* kPage = R"(<html><head><title>running</title></head><body><script>
function median(f) {
  var samples = [];
  for (var s = 0; s < 21; ++s) {
    var t0 = performance.now();
    for (var k = 0; k < 500; ++k) f(k);
    samples.push((performance.now() - t0) / 500);
  }
  samples.sort(function (a, b) { return a - b; });
  return samples[samples.length >> 1].toFixed(4);
}
var ext = window.external, common = ext.Common;
for (var i = 0; i < 500; ++i) common.Of(i);
var call = median(function (k) { common.Of(k); });
var get = median(function () { return ext.Common; });
var root = median(function () { return window.external; });
document.title = 'method ' + call + ' ms, property ' + get + ' ms, new root ' + root + ' ms';
</script></body></html>)";

// Answers each address of the scheme with the same page, so the path in the loaded address plays
// no part.
void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string body = kPage;
  // The stream gets its own copy of the text, released with g_free, because it can be read after
  // this function has returned and `body` is gone.
  GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(body.data(), body.size()),
                                                             static_cast<gssize>(body.size()), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()), "text/html");
  // The request keeps its own reference to the stream, so the one from its creation is dropped
  // here.
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bridge_bench needs a display\n");
    // A missing display has its own exit status, which lets a caller tell it from a benchmark that
    // ran and failed with 1.
    return 77;
  }
  Host host;
  WebKitWebContext* context = webkit_web_context_new();
  // WebKitGTK allows this setting to change only before the context has started a web process, so
  // it comes ahead of the view.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_register_uri_scheme(context, "quillet", serve, nullptr, nullptr);
  // The factory hands out a new root object per call and captures `host` by reference, so `host`
  // is declared first and outlives the bridge.
  auto bridge = bridge::ScriptBridge::Create(
      context, [&](WebKitWebView*) { return std::make_shared<objects::ViewerExternal>(host); });
  if (!bridge) {
    std::fprintf(stderr, "%s\n", bridge.error().describe().c_str());
    return 1;
  }
  GtkWidget* window = gtk_offscreen_window_new();
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  (*bridge)->AttachView(view);
  // The load comes after AttachView because the page's inline script uses window.external as soon
  // as it is parsed.
  webkit_web_view_load_uri(view, "quillet://ebook/bench.html");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::string title;
  while (std::chrono::steady_clock::now() < deadline) {
    // TRUE lets the loop sleep until an event is ready, so waiting does not take processor time
    // from the page being measured.
    g_main_context_iteration(nullptr, TRUE);
    // The title is null until the page has one. It is copied into `title` at once, as the view
    // owns the text and may replace it.
    const char* t = webkit_web_view_get_title(view);
    title = t ? t : "";
    // The page starts with the title "running" and sets one beginning with "method" when its last
    // median is known, so this prefix is the signal that it has finished.
    if (title.rfind("method", 0) == 0) break;
  }
  std::printf("%s\n", title.c_str());
  double method_ms = 0;
  // Only the first number, the method call, is held against the limit: a title starting "method
  // 0.0600 ms" prints a ratio of 0.200.
  if (std::sscanf(title.c_str(), "method %lf", &method_ms) == 1)
    std::printf("bridge call median %.4f ms; limit 0.3 ms; ratio %.3f\n", method_ms, method_ms / 0.3);
  gtk_widget_destroy(window);
  // The status says whether the page delivered its results; the ratio does not change it.
  return title.rfind("method", 0) == 0 ? 0 : 1;
}
