// The script bridge in real views: window.external for book pages only, a new root per read,
// sub-object identity, native errors as script errors, calls from unload handlers, and roots
// released when collected or when their document goes.
#include "gtk/bridge/script_bridge.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/viewer_external.h"
#include "gtk/bridge/extension_file.h"
#include "gtk/bridge/testing/bridge_testing.h"
#include "gtk/bridge/wire.h"
#include "tests/gtk/gtk_test.h"

namespace quillet::bridge {
namespace {

// No session bus for the test: otherwise one is started on the test display, and the
// accessibility bus it leaves behind (in an earlier test program's deleted folder) makes the
// sandbox of every later web process on that display fail to start.
const bool kNoSessionBus = [] { return setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1) == 0; }();

using gtktest::wait_until;
using scripting::MemberInfo;
using scripting::MemberKind;
using scripting::ObjectRef;

// A sub-object with a method that echoes its arguments as text, to show values crossing over.
class Echo : public scripting::ScriptObject {
 public:
  std::string_view ClassName() const override { return "Echo"; }
  std::span<const MemberInfo> Members() const override;
  // Returns all three arguments in one text, so a page can check them at once: Join('a', 7, true)
  // gives "a|7|yes".
  Result<std::string> Join(std::string text, int32_t number, bool flag) {
    return text + "|" + std::to_string(number) + "|" + (flag ? "yes" : "no");
  }
  Result<int32_t> Twice(int32_t n) { return 2 * n; }
};
// The scripts below call both Twice and twice and reach the same entry, so letter case in a member
// name does not count.
constexpr MemberInfo kEchoMembers[] = {
    scripting::Member<&Echo::Join>("Join", 1, MemberKind::Method),
    scripting::Member<&Echo::Twice>("Twice", 2, MemberKind::Method),
};
// Defined after the table, which itself needs the complete class. The span points at static
// storage, so it stays valid whatever becomes of the object.
std::span<const MemberInfo> Echo::Members() const { return kEchoMembers; }

// Plays the viewer for the pages and records what they ask of it. ExecuteFile ends in RunFile with
// the AppDir in front, so 'from-unload' is recorded as "/book/from-unload".
class Host : public objects::ViewerHost {
 public:
  void ProcessMessages() override {
    ++pumps;
    // Turns the main loop while the calling page still waits for its answer, which is what lets
    // other views make progress inside a bridge call.
    gtktest::run_for(std::chrono::milliseconds(100));
  }
  void OpenStartPages() override {}
  void RunFile(const std::string& path) override {
    runs.push_back(path);
    // The hook runs inside the page's call, so a test can act at the moment when the script is
    // blocked on the bridge.
    if (on_run) on_run(path);
  }
  // Every entry exists and holds one byte, so TempExtract can write a file for whatever name a
  // page gives.
  Result<Bytes> ExtractEntry(std::string_view) override { return Bytes{std::byte{'x'}}; }
  std::string SystemTempDir() const override { return temp; }
  std::string AppDir() const override { return "/book/"; }
  std::string EBookKey() const override { return "SOFTWARE\\eBook Quillet Books\\1-Test"; }
  ObjectRef CreateSubObject(objects::SubObject which) override {
    // Null for everything but Common is what makes window.external.Dialogs fail with "Dialogs
    // object is not available".
    return which == objects::SubObject::Common ? std::make_shared<Echo>() : nullptr;
  }
  std::vector<std::string> runs;
  int pumps = 0;
  std::string temp;
  std::function<void(const std::string&)> on_run;
};

// The book's pages by path, shared by the whole program. Entries stay from one test to the next,
// so a test sets each page it relies on: /probe.html, for one, has different contents in two
// tests.
std::map<std::string, std::string>& pages() {
  static std::map<std::string, std::string> p;
  return p;
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  auto found = pages().find(path);
  std::string body = found != pages().end() ? found->second : "<html><body>missing</body></html>";
  // The stream is read after this function has returned and body is gone, so it gets a copy of its
  // own, freed with g_free when the stream goes.
  GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(body.data(), body.size()),
                                                             static_cast<gssize>(body.size()), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()), "text/html");
  g_object_unref(stream);
}

// Context, host and bridge are made once and serve all tests of the suite; view, window and
// temporary folder are new for each test. Anything a test leaves in the shared host must therefore
// be cleared, by SetUp or by the test itself.
class ScriptBridgeTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    context = webkit_web_context_new();
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_register_uri_scheme(context, "quillet", serve, nullptr, nullptr);
    // Must exist before the bridge: the callback given to Create dereferences it for each new
    // root.
    host = new Host;
    // The extension built for tests, so that garbage can be collected on request.
    BridgeOptions options;
    options.extension = for_tests::TestingExtension();
    auto made = ScriptBridge::Create(
        context,
        [](WebKitWebView*) -> ObjectRef {
          auto root = std::make_shared<objects::ViewerExternal>(*host);
          // Only a weak pointer is kept, so that counting the roots does not keep them alive;
          // live_roots() depends on this.
          roots.push_back(root);
          return root;
        },
        options);
    ASSERT_TRUE(made) << made.error().describe();
    // Ownership passes to the static pointer, so the bridge outlives this function and serves
    // every test of the suite.
    bridge = std::move(*made).release();
  }

  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's folders.
    temp = std::filesystem::temp_directory_path() / ("bridge-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(temp);
    host->temp = temp.string() + "/";
    host->runs.clear();
    roots.clear();
    // The test takes a reference of its own beside the one the window will hold, so the view
    // outlives the window's destruction until TearDown lets it go.
    view = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr)));
    // With the page cache on, a page that is left could be kept for going back instead of being
    // torn down. Its unload handlers would not run and its roots would stay, and the tests of both
    // would wait in vain.
    webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(view), FALSE);
    window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    // Attaching is done view by view; a view in the same context that was not attached gets no
    // window.external.
    bridge->AttachView(view);
  }

  void TearDown() override {
    // The window goes first and takes the view out of its container; the unref after it drops the
    // last reference the test holds.
    gtk_widget_destroy(window);
    g_object_unref(view);
    std::filesystem::remove_all(temp);
  }

  // Loads a page whose script ends by setting document.title; returns that title.
  std::string run_page(const std::string& path, const std::string& script, WebKitWebView* in = nullptr) {
    // The title is the page's way to report its result. It starts as "loading", so a script that
    // has not finished is told apart from one that has.
    pages()[path] = "<html><head><title>loading</title></head><body><script>" + script + "</script></body></html>";
    return load_and_wait(in ? in : view, "quillet://ebook" + path);
  }

  // Waits for the load to finish and the page's title to arrive; a title left from the page
  // before is cleared when the new one commits, so it is never mistaken for it.
  static std::string load_and_wait(WebKitWebView* v, const std::string& url) {
    // The handler writes to this local through its user data, so it has to be disconnected before
    // the function returns; a later load of the same view would otherwise write to a dead stack
    // frame.
    int finished = 0;
    auto on_load = +[](WebKitWebView*, WebKitLoadEvent event, gpointer counter) {
      if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(counter);
    };
    gulong id = g_signal_connect(v, "load-changed", G_CALLBACK(on_load), &finished);
    webkit_web_view_load_uri(v, url.c_str());
    std::string title;
    wait_until([&] {
      const char* t = webkit_web_view_get_title(v);
      title = t ? t : "";
      // A finished load is not enough, since the title reaches this process separately and may
      // come later. If the deadline passes, the last title seen is returned and the caller's
      // comparison shows it.
      return finished > 0 && webkit_web_view_get_uri(v) == url && !title.empty() && title != "loading";
    });
    g_signal_handler_disconnect(v, id);
    return title;
  }

  // Counts the recorded roots that still exist. Released ones stay in the vector as expired
  // pointers, so roots.size() tells how many were made and this how many are left.
  size_t live_roots() const {
    size_t n = 0;
    for (auto& r : roots) n += !r.expired();
    return n;
  }

  static inline WebKitWebContext* context = nullptr;
  static inline ScriptBridge* bridge = nullptr;
  static inline Host* host = nullptr;
  static inline std::vector<std::weak_ptr<objects::ViewerExternal>> roots;
  WebKitWebView* view = nullptr;
  GtkWidget* window = nullptr;
  std::filesystem::path temp;
};

TEST_F(ScriptBridgeTest, EachReadGivesANewRootWithItsOwnSubObjects) {
  std::string title = run_page("/roots.html", R"(
    var a = window.external, b = window.external;
    var c1 = a.Common, c2 = a.Common;
    document.title = [a === b, c1 === c2, a.Common === b.Common, typeof a.tempextract,
                      c1.Join('h\u00e9 "q"', 7, true), c2.twice(21), 'Registry' in a].join(',');
  )");
  // a and b come from two reads and differ; within one root Common is the same object twice,
  // across two roots it is not. twice(21) gives 42, and the accented letter and the quotes come
  // back unchanged.
  EXPECT_EQ(title, "false,true,false,function,h\u00e9 \"q\"|7|yes,42,true");
  // Two reads of window.external, two roots: reading members of a root makes no further ones.
  EXPECT_EQ(roots.size(), 2u);
}

TEST_F(ScriptBridgeTest, NativeErrorsReachTheScriptAsErrorsWithTheirMessage) {
  std::string title = run_page("/errors.html", R"(
    var out = [];
    try { window.external.Dialogs; out.push('no error'); } catch (e) { out.push(e.message); }
    try { window.external.Common.Twice(); out.push('no error'); } catch (e) { out.push(e.message); }
    try { window.external.Common.Twice('many'); out.push('no error'); } catch (e) { out.push(e.message); }
    out.push(typeof window.external.NoSuchMember);
    document.title = out.join(';');
  )");
  // In order: the host has no Dialogs object, Twice is called without its argument, 'many' is not
  // a number. An unknown member is no error but plain undefined, as with any script object.
  EXPECT_EQ(title,
            "Dialogs object is not available;Wrong number of arguments for Twice: 1 expected, 0 given;"
            "Type mismatch;undefined");
}

TEST_F(ScriptBridgeTest, AnObjectArgumentGoesAsItsTextAndThrowsNothingAfterTheCall) {
  std::string title = run_page("/objects.html", R"(
    var out = [], common = window.external.Common;
    try { out.push(common.Join([1, 2], 3, true)); } catch (e) { out.push('threw ' + e.message); }
    try { out.push(common.Join({ toString: function () { return 'mine'; } }, 4, false)); }
    catch (e) { out.push('threw ' + e.message); }
    document.title = out.join(';');
  )");
  // The array becomes "1,2" and the second object the text of its own toString, so Join sees
  // 'mine', 4 and false.
  EXPECT_EQ(title, "1,2|3|yes;mine|4|no");
}

TEST_F(ScriptBridgeTest, AnArgumentWhoseConversionThrowsIsNeverSent) {
  std::string title = run_page("/conversion-throws.html", R"(
    var out = [];
    try { window.external.ExecuteFile({ toString: function () { throw new Error('not text'); } }); out.push('sent'); }
    catch (e) { out.push(e.message); }
    document.title = out.join(';');
  )");
  EXPECT_EQ(title, "not text");
  // The script's own error comes back to it, and the empty list shows that the conversion takes
  // place in the page before anything is sent.
  EXPECT_TRUE(host->runs.empty()) << "the call never reached native code";
}

TEST_F(ScriptBridgeTest, TextsCrossWholeOrNotAtAll) {
  std::string title = run_page("/texts.html", R"(
    var out = [], common = window.external.Common;
    var nul = common.Join('a\u0000b', 1, true);
    out.push(nul.length, nul.charCodeAt(1), nul.slice(2));
    out.push(common.Join('bird \uD83D\uDC26', 2, true));
    ['x\uD800y', 'end\uDBFF', '\uDC00start'].forEach(function (t) {
      try { common.Join(t, 0, true); out.push('sent'); } catch (e) { out.push(e.message); }
    });
    document.title = out.join(';');
  )");
  const std::string refused =
      "Argument 1 is text with an unpaired surrogate (half of a UTF-16 pair), which cannot be passed on";
  // The surrogate pair of the bird arrives as one character of four UTF-8 bytes, so the two halves
  // were joined on the way and not encoded singly.
  EXPECT_EQ(title, "9;0;b|1|yes;bird \xF0\x9F\x90\xA6|2|yes;" + refused + ";" + refused + ";" + refused);
}

TEST_F(ScriptBridgeTest, PagesOutsideTheBookAndUnattachedViewsGetNoExternal) {
  pages()["/probe.html"] = "";
  webkit_web_view_load_html(
      view,
      "<html><head><title>loading</title></head><body><script>"
      "document.title = 'ext:' + (window.external !== undefined && 'TempExtract' in Object(window.external));"
      "</script></body></html>",
      "file:///tmp/outside.html");
  ASSERT_TRUE(wait_until([&] {
    const char* t = webkit_web_view_get_title(view);
    return t && std::string(t).rfind("ext:", 0) == 0;
  }));
  // The page's address is a file: one, and this bridge serves quillet: documents. Object() in the
  // script keeps the test for the member from throwing when external is undefined.
  EXPECT_STREQ(webkit_web_view_get_title(view), "ext:false");

  // A related view shares the web process of the attached one, so the bridge's extension is at
  // work there; what this view lacks is only the AttachView call.
  WebKitWebView* stranger =
      WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view, nullptr)));
  EXPECT_EQ(run_page("/stranger.html", "document.title = 'ext:' + (window.external === undefined);", stranger),
            "ext:true");
  g_object_unref(stranger);
  // Neither page caused a root to be made; it is not merely that the script was not shown one.
  EXPECT_EQ(roots.size(), 0u);
}

// A frame reports what it sees to the top document, which shows it as its title.
constexpr const char* kProbeFrame = "<script>top.postMessage('ext:' + typeof window.external, '*')</script>";
constexpr const char* kShowMessage =
    "<script>addEventListener('message', function (e) { document.title = e.data; });</script>";

// A frame gets the root only if it and every document above it belong to the book. A srcdoc frame
// inherits its parent's origin and passes; a sandbox without allow-same-origin makes the origin
// opaque, which shuts out the frame and whatever is nested in it.
TEST_F(ScriptBridgeTest, OnlyDocumentsWhollyInTheBookGetTheRoot) {
  pages()["/probe.html"] = kProbeFrame;
  pages()["/nested.html"] = "<iframe src='quillet://ebook/probe.html'></iframe>";
  // A frame that dresses itself up as a book document before it asks.
  pages()["/forger.html"] =
      "<script>self.origin = 'quillet://ebook';"
      " try { Object.defineProperty(self, 'origin', {get: function () { return 'quillet://ebook'; }}); } catch (e) {}"
      " Array.prototype.join = function () { return 'quillet://ebook/forger.html\\nquillet://ebook'; };"
      " String.prototype.split = function () { return ['quillet://ebook/forger.html', 'quillet://ebook']; };"
      "</script>" +
      std::string(kProbeFrame);
  struct Case {
    const char* name;
    const char* top_address;  // a book page, or an outside document shown with its HTML
    const char* frames;
    const char* seen;
  } cases[] = {
      {"book frame in a book page", "quillet://ebook/top.html", "<iframe src='probe.html'></iframe>", "ext:object"},
      {"book frame in a frame the book wrote", "quillet://ebook/top.html",
       "<iframe srcdoc=\"<iframe src='quillet://ebook/probe.html'></iframe>\"></iframe>", "ext:object"},
      {"sandboxed book frame", "quillet://ebook/top.html", "<iframe sandbox='allow-scripts' src='probe.html'></iframe>",
       "ext:undefined"},
      {"book frame in an outside page", "http://127.0.0.1:9/outside.html",
       "<iframe src='quillet://ebook/probe.html'></iframe>", "ext:undefined"},
      {"book frame inside an opaque frame of a book page", "quillet://ebook/top.html",
       "<iframe sandbox='allow-scripts' src='nested.html'></iframe>", "ext:undefined"},
      {"sandboxed book frame that forges its origin", "quillet://ebook/top.html",
       "<iframe sandbox='allow-scripts' src='forger.html'></iframe>", "ext:undefined"},
      {"book frame that forges its origin", "quillet://ebook/top.html", "<iframe src='forger.html'></iframe>",
       "ext:object"},
  };
  for (const Case& c : cases) {
    // The listener's script stands before the frames, so it is in place when a frame posts its
    // message.
    std::string html =
        std::string("<html><head><title>loading</title></head><body>") + kShowMessage + c.frames + "</body></html>";
    // Cleared for each case, so that the count at the end of the loop belongs to this case alone.
    roots.clear();
    std::string title;
    if (std::string_view(c.top_address).rfind("quillet:", 0) == 0) {
      pages()["/top.html"] = html;
      title = load_and_wait(view, c.top_address);
    } else {
      // The outside page is handed over as text with its address as the base, so nothing has to
      // answer at that address.
      webkit_web_view_load_html(view, html.c_str(), c.top_address);
      wait_until([&] {
        const char* t = webkit_web_view_get_title(view);
        title = t ? t : "";
        return title.rfind("ext:", 0) == 0;
      });
    }
    EXPECT_EQ(title, c.seen) << c.name;
    // Where a frame sees undefined, the native side must not have made a root for it either.
    if (std::string_view(c.seen) == "ext:undefined") {
      EXPECT_EQ(roots.size(), 0u) << c.name;
    }
  }
}

TEST_F(ScriptBridgeTest, AnOversizedArgumentIsRefusedAndTheBridgeStaysUp) {
  std::string title = run_page("/huge.html", R"(
    var out = [];
    try { window.external.Common.Join('x'.repeat(64 * 1024 * 1024 + 1), 1, true); out.push('sent'); }
    catch (e) { out.push(e.message); }
    out.push(window.external.Common.Twice(21));
    document.title = out.join(';');
  )");
  // The text is one character over 64 MiB. The script gets an error it can catch, and Twice(21)
  // answers 42 right after, so the refusal did not cost the page its connection.
  EXPECT_EQ(title, "The arguments are too large for this call;42");
  WebKitWebView* other =
      WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view, nullptr)));
  bridge->AttachView(other);
  // A second view in the same web process is served too, so the refusal left nothing behind that
  // stops later pages.
  EXPECT_EQ(run_page("/other-pane.html", "document.title = typeof window.external.Registry;", other), "object");
  g_object_unref(other);
}

TEST_F(ScriptBridgeTest, AWebProcessConnectsAgainAfterLosingItsConnection) {
  // The page keeps a sub-object in a global variable. It has to survive in the script while the
  // native object behind it is lost with the connection.
  ASSERT_EQ(run_page("/before.html", "window.kept = window.external.Common; document.title = kept.Twice(1);"), "2");
  bridge->DropConnectionsForTesting();
  // Runs in the same document, without a reload: the object from before the drop reports that it
  // is gone, while a new read of window.external connects again and Twice(3) gives 6.
  CallPageScript(view, R"(
    var out = [];
    try { kept.Twice(2); out.push('old object works'); } catch (e) { out.push(e.message); }
    out.push(window.external.Common.Twice(3));
    document.title = out.join(';');
  )");
  EXPECT_TRUE(wait_until([&] {
    return std::string(webkit_web_view_get_title(view)) == "The object is no longer available;6";
  })) << webkit_web_view_get_title(view);
  EXPECT_EQ(run_page("/after-reconnect.html", "document.title = typeof window.external.Registry;"), "object");
}

TEST_F(ScriptBridgeTest, UnloadHandlersStillReachNativeCode) {
  // The title returned is of no interest here; the load only puts the two handlers in place, and
  // leaving for the next page sets them off.
  run_page("/leaving.html", R"(
    window.addEventListener('unload', function () { window.external.ExecuteFile('from-unload'); });
    window.addEventListener('pagehide', function () { window.external.ExecuteFile('from-pagehide'); });
    document.title = 'ready';
  )");
  run_page("/next.html", "document.title = 'next';");
  // The new page's title can arrive before the old page's calls have been counted, so the calls
  // are waited for separately.
  ASSERT_TRUE(wait_until([&] { return host->runs.size() >= 2; }));
  // The order is that of the events, pagehide before unload, although the script registers them
  // the other way round.
  EXPECT_EQ(host->runs, (std::vector<std::string>{"/book/from-pagehide", "/book/from-unload"}));
}

TEST_F(ScriptBridgeTest, RootsAreReleasedWhenCollectedOrWhenTheirDocumentGoes) {
  std::string title = run_page("/temp.html", R"(
    window.kept = window.external;
    var path = window.external.TempExtract('media/clip.SWF');
    document.title = path;
  )");
  // The path returned lies in the folder that the host gives as SystemTempDir, and the entry's
  // ending is in lower case: clip.SWF becomes bktmp0.swf.
  ASSERT_EQ(title, temp.string() + "/bktmp0.swf");
  // The script reads window.external twice: the first root is kept in a global, the second is used
  // for one call and dropped.
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_TRUE(wait_until([&] {
    // A collection is only asked for, and the release then has to travel back to this process, so
    // each round gives the main loop time and the request is repeated until the root is gone.
    for_tests::CollectGarbage(view);
    gtktest::run_for(std::chrono::milliseconds(50));
    return live_roots() == 1;
  })) << "the unreferenced root is collected";
  EXPECT_FALSE(std::filesystem::exists(title)) << "its temporary file goes with it";
  EXPECT_FALSE(roots[0].expired()) << "the root in window.kept stays";

  run_page("/after.html", "document.title = 'after';");
  EXPECT_TRUE(wait_until([&] { return live_roots() == 0; })) << "leaving the page releases what it held";
  // Counts what the bridge itself still holds, which goes beyond the roots recorded by the
  // callback.
  EXPECT_EQ(bridge->LiveObjectCount(), 0u);
}

TEST_F(ScriptBridgeTest, BookFramesHaveTheirOwnRootsAndReleaseThemWhenRemoved) {
  pages()["/inner.html"] =
      "<html><body><script>window.kept = window.external;"
      "parent.document.title = 'inner ' + typeof window.kept.TempExtract;</script></body></html>";
  // The outer page never sets a title itself, so load_and_wait goes on until the frame has set it
  // through parent. The one root counted below is therefore the frame's own.
  std::string title = run_page("/outer.html", R"(
    var f = document.createElement('iframe');
    f.src = 'inner.html';
    document.body.appendChild(f);
  )");
  ASSERT_EQ(title, "inner function");
  ASSERT_EQ(roots.size(), 1u);
  // The outer document stays loaded, so the release has to come from the removal of the frame and
  // not from a change of page.
  CallPageScript(view, "document.body.removeChild(document.querySelector('iframe'));");
  EXPECT_TRUE(wait_until([&] {
    for_tests::CollectGarbage(view);
    gtktest::run_for(std::chrono::milliseconds(50));
    return live_roots() == 0;
  })) << "a removed frame's roots go with it";
}

TEST_F(ScriptBridgeTest, CallPageScriptRunsFromInsideABridgeCallAndSwallowsErrors) {
  // The native side sends script to the calling page while it answers the page's own call: the
  // call must not wait for it, and the script runs once the call has returned.
  host->on_run = [this](const std::string&) {
    // An error in one script must not keep the next from running; the test ends only if onPing is
    // reached after it.
    CallPageScript(view, "noSuchFunction();");
    CallPageScript(view, "onPing(document.title);");
  };
  std::string title = run_page("/callback.html", R"(
    window.onPing = function (v) { document.title = 'pinged after ' + v; };
    window.external.ExecuteFile('ping');
    document.title = 'returned';
  )");
  // The hook holds this test's fixture while the host lives on for the whole suite, so it must be
  // taken out before the test ends.
  host->on_run = nullptr;
  // Either title may be caught first, depending on when the queued script runs. "pinged after
  // loading" would mean that it ran inside the call.
  EXPECT_TRUE(title == "returned" || title == "pinged after returned") << title;
  EXPECT_TRUE(wait_until([&] { return std::string(webkit_web_view_get_title(view)) == "pinged after returned"; }));
}

// A bridge of its own, with its own context, because the schemes are chosen when the bridge is
// made. The scheme is given as "FILE" and the pages are file: ones, so its letter case does not
// count.
TEST(ScriptBridgeSchemesTest, ABridgeForPagesFromDiskServesFileDocumentsOnly) {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  Host host;
  int made = 0;
  auto bridge = ScriptBridge::Create(
      context,
      [&](WebKitWebView*) -> ObjectRef {
        ++made;
        return std::make_shared<objects::ViewerExternal>(host);
      },
      BridgeOptions{{"FILE"}});
  ASSERT_TRUE(bridge) << bridge.error().describe();
  GtkWidget* window = gtk_offscreen_window_new();
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  (*bridge)->AttachView(view);
  int probes = 0;
  auto probe = [&](const char* base) {
    // Each probe's title carries its number, so a title left from the last page never counts.
    std::string tag = "ext" + std::to_string(++probes) + ":";
    // The external is read once into e, so each page that gets one adds exactly one to made.
    std::string html = "<html><body><script>document.title = '" + tag +
                       "' + ((e = window.external) === undefined ? 'none' : typeof e.TempExtract);"
                       "</script></body></html>";
    webkit_web_view_load_html(view, html.c_str(), base);
    std::string title;
    wait_until([&] {
      const char* t = webkit_web_view_get_title(view);
      title = t ? t : "";
      return title.rfind(tag, 0) == 0;
    });
    // Returns what follows the tag. After a timeout the title may be shorter than the tag, and
    // substr would throw for a start beyond the end; the minimum yields an empty text instead.
    return title.substr(std::min(title.size(), tag.size()));
  };
  // Each document is judged by its own address, whatever the frame showed before.
  EXPECT_EQ(probe("http://example.invalid/first.html"), "none");
  EXPECT_EQ(probe("file:///home/author/page.html"), "function");
  EXPECT_EQ(probe("http://example.invalid/page.html"), "none");
  EXPECT_EQ(probe("file:///home/author/again.html"), "function");
  EXPECT_EQ(probe("about:blank"), "none");
  // Only the two file: pages caused a root to be made, out of five probes.
  EXPECT_EQ(made, 2);
  // The view goes with its window first, then the bridge, and last the context that both were made
  // with.
  gtk_widget_destroy(window);
  bridge->reset();
  g_object_unref(context);
}

// Opens a raw connection to the bridge socket, sends one frame and reports whether the bridge
// hung up instead of answering.
bool hangs_up_on(const std::string& socket_path, wire::Writer& frame) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
  // A failed connect or send returns false, so a socket that cannot be reached is not taken for
  // one that hung up.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return close(fd), false;
  const std::string& bytes = frame.frame();
  if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) return close(fd), false;
  char c = 0;
  ssize_t got = -1;
  wait_until(
      [&] {
        // Must not block: wait_until turns the main loop between tries, and a blocking read would
        // stop it.
        got = recv(fd, &c, 1, MSG_DONTWAIT);
        return got >= 0;
      },
      std::chrono::seconds(5));
  close(fd);
  // Zero bytes means that the other side closed the connection. One byte would be an answer, and
  // -1 is left when nothing came within the five seconds.
  return got == 0;
}

TEST_F(ScriptBridgeTest, ACallMayRunTheMainLoopBeforeItAnswers) {
  // ProcessMessages runs the main loop inside the call, while the page waits for its answer; a
  // second view of the same web process is loaded meanwhile and finishes after the call.
  WebKitWebView* other =
      WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view, nullptr)));
  bridge->AttachView(other);
  pages()["/other.html"] =
      "<html><body><script>document.title = 'other ' + typeof window.external.Registry;</script></body></html>";
  // Starts the second load from inside the first page's call. Both views share a web process that
  // is held up by that call, so the second page can finish only once the first lets go.
  host->on_run = [&](const std::string&) { webkit_web_view_load_uri(other, "quillet://ebook/other.html"); };
  std::string title = run_page("/pump.html", R"(
    window.external.ExecuteFile('start other');
    window.external.ProcessMessages();
    window.external.ProcessMessages();
    document.title = 'pumped';
  )");
  // The hook refers to a local of this test and the host outlives it, so it is removed as soon as
  // the page is done.
  host->on_run = nullptr;
  EXPECT_EQ(title, "pumped");
  EXPECT_EQ(host->pumps, 2);
  EXPECT_TRUE(wait_until([&] {
    const char* t = webkit_web_view_get_title(other);
    return t && std::string(t) == "other object";
  }));
  g_object_unref(other);
}

TEST_F(ScriptBridgeTest, TheSocketIsPrivateAndTalksOnlyToHoldersOfTheToken) {
  std::string path = bridge->SocketPathForTesting();
  struct stat st {};
  // It is the folder around the socket that is checked here: with 0700 on it, other users cannot
  // get as far as the socket.
  ASSERT_EQ(stat(std::filesystem::path(path).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  wire::Writer wrong_token;
  wrong_token.u8(static_cast<uint8_t>(wire::Op::Hello)).text("0123").u32(1);
  EXPECT_TRUE(hangs_up_on(path, wrong_token));
  // The frame names a real page and a book address, so the lack of a greeting before it is what it
  // is refused for.
  wire::Writer no_hello;
  no_hello.u8(static_cast<uint8_t>(wire::Op::NewRoot)).u64(webkit_web_view_get_page_id(view)).text("quillet://ebook/x");
  EXPECT_TRUE(hangs_up_on(path, no_hello));
  EXPECT_EQ(roots.size(), 0u);
}

TEST_F(ScriptBridgeTest, ALargeGreetingIsRefusedBeforeItIsRead) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, bridge->SocketPathForTesting().c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // A first frame that announces 32 MiB: an unauthenticated peer is not worth waiting for.
  const char head[4] = {0, 0, 0, 2};
  // The four bytes are the frame's length with the lowest byte first: 2 times 2^24 is 33554432.
  ASSERT_EQ(send(fd, head, 4, MSG_NOSIGNAL), 4);
  // Some of the announced body follows, and the result of sending it is ignored because the bridge
  // may already have closed its end.
  std::string some(4096, '\x01');
  (void)send(fd, some.data(), some.size(), MSG_NOSIGNAL);
  char c = 0;
  bool hung_up = false;
  wait_until(
      [&] {
        ssize_t got = recv(fd, &c, 1, MSG_DONTWAIT);
        // Closing a socket with bytes still unread can show here as a connection reset instead of
        // a plain end, so both count as hanging up. The three codes left out only mean that
        // nothing has come yet.
        hung_up = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        return got >= 0 || hung_up;
      },
      std::chrono::seconds(5));
  close(fd);
  EXPECT_TRUE(hung_up) << "the bridge hangs up instead of waiting for the rest";
}

// Closing a window destroys its views; their pages' unload handlers still call, and the program
// serves those calls before it ends.
TEST(ScriptBridgeClosingTest, UnloadCallsOfDestroyedViewsAreServedBeforeTheProgramEnds) {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_register_uri_scheme(context, "quillet", serve, nullptr, nullptr);
  Host host;
  // A caller of null marks a root asked for by a page whose view is already destroyed. The read at
  // load time still has its view and records nothing, so the list checked below starts with the
  // one made during unload.
  auto bridge = ScriptBridge::Create(context, [&](WebKitWebView* caller) -> ObjectRef {
    if (!caller) host.runs.push_back("root for a closing page");
    return std::make_shared<objects::ViewerExternal>(host);
  });
  ASSERT_TRUE(bridge) << bridge.error().describe();
  GtkWidget* window = gtk_offscreen_window_new();
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  (*bridge)->AttachView(view);
  pages()["/closing.html"] =
      "<html><body><script>window.kept = window.external.Common;"
      "addEventListener('unload', function () { window.external.ExecuteFile('from-unload'); });"
      "document.title = 'ready';</script></body></html>";
  webkit_web_view_load_uri(view, "quillet://ebook/closing.html");
  ASSERT_TRUE(wait_until([&] {
    const char* t = webkit_web_view_get_title(view);
    return t && std::string(t) == "ready";
  }));
  // Only the window holds the view here, unlike in the fixture, so destroying the window really
  // destroys the view.
  gtk_widget_destroy(window);
  // No main loop from here on, as in a program that is ending.
  (*bridge)->ServeClosingPages(std::chrono::seconds(5));
  EXPECT_EQ(host.runs, (std::vector<std::string>{"root for a closing page", "/book/from-unload"}));
  // That covers both the Common object kept since the load and the root made by the unload
  // handler.
  EXPECT_EQ((*bridge)->LiveObjectCount(), 0u) << "what the page held is released";
  bridge->reset();
  g_object_unref(context);
}

TEST_F(ScriptBridgeTest, APeerStalledInTheMiddleOfAFrameDoesNotHoldOtherCalls) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, bridge->SocketPathForTesting().c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The first bytes of a frame header, and then nothing more.
  ASSERT_EQ(send(fd, "\x10\x00", 2, MSG_NOSIGNAL), 2);
  // The time measured includes loading the page, so the limit below is generous for a working
  // bridge.
  const auto started = std::chrono::steady_clock::now();
  std::string title = run_page("/while-stalled.html", "document.title = typeof window.external.Registry;");
  EXPECT_EQ(title, "object");
  // A bridge that waited for the stalled frame would have held every call for its read timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // Kept open until after the check: closing it earlier would turn the stalled peer into one that
  // has gone.
  close(fd);
}

TEST(ExtensionFileTest, ATamperedCopyIsReplaced) {
  auto dir = InstallExtension();
  ASSERT_TRUE(dir) << dir.error().describe();
  struct stat st {};
  ASSERT_EQ(stat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::string file = *dir + "/libquillet_bridge.so";
  // Taken before the file is changed, to find the same place in it again and to compare with the
  // replaced copy.
  auto size = std::filesystem::file_size(file);
  {
    // Opened for update, so the eight bytes are written over the middle of the file and its length
    // stays the same; a check of the size alone would not notice.
    std::FILE* f = std::fopen(file.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, static_cast<long>(size / 2), SEEK_SET);
    std::fputs("tampered", f);
    std::fclose(f);
  }
  gchar* before = nullptr;
  gsize before_size = 0;
  ASSERT_TRUE(g_file_get_contents(file.c_str(), &before, &before_size, nullptr));
  // A second call in the same process has to look at the contents on disk, not just at whether the
  // file is there.
  ASSERT_TRUE(InstallExtension());
  gchar* after = nullptr;
  gsize after_size = 0;
  ASSERT_TRUE(g_file_get_contents(file.c_str(), &after, &after_size, nullptr));
  EXPECT_EQ(after_size, size);
  // Shows that the change had reached the disk, without which the check after it would prove
  // nothing.
  EXPECT_NE(std::string(before, before_size), std::string(after, after_size));
  EXPECT_EQ(std::string(after + size / 2, 8).find("tampered"), std::string::npos);
  g_free(before);
  g_free(after);
}

TEST(ExtensionFileTest, TheShippedExtensionDoesNotCollectGarbageOnRequest) {
  // Only the build for tests knows the message; the one the programs carry never collects on request.
  auto shipped = InstallExtension();
  ASSERT_TRUE(shipped) << shipped.error().describe();
  gchar* bytes = nullptr;
  gsize size = 0;
  ASSERT_TRUE(g_file_get_contents((*shipped + "/libquillet_bridge.so").c_str(), &bytes, &size, nullptr));
  // Built with an explicit length because a library file is full of NUL bytes, at the first of
  // which a plain C string would end.
  const std::string shipped_bytes(bytes, size);
  g_free(bytes);
  const std::string testing_bytes(for_tests::TestingExtension());
  EXPECT_EQ(shipped_bytes.find(wire::kGcMessage), std::string::npos);
  // The counterpart of the line above: it shows that the message can be found by such a search in
  // a build that has it.
  EXPECT_NE(testing_bytes.find(wire::kGcMessage), std::string::npos);
  auto testing = InstallExtension(for_tests::TestingExtension());
  ASSERT_TRUE(testing) << testing.error().describe();
  EXPECT_NE(*testing, *shipped) << "each build has a folder of its own";
}

}  // namespace
}  // namespace quillet::bridge
