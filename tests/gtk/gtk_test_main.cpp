// Entry of the GTK test programs: private XDG folders, GTK start-up, skip (77) without a display.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/gtk/gtk_test.h"

namespace quillet::gtktest {

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void run_for(std::chrono::milliseconds time) {
  auto end = std::chrono::steady_clock::now() + time;
  wait_until([&] { return std::chrono::steady_clock::now() > end; }, time + std::chrono::seconds(1));
}

WebKitWebContext* test_context() {
  static WebKitWebContext* context = [] {
    WebKitWebContext* c = webkit_web_context_new();
    webkit_web_context_set_cache_model(c, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_set_sandbox_enabled(c, TRUE);
    return c;
  }();
  return context;
}

}  // namespace quillet::gtktest

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  gchar* home = g_dir_make_tmp("quillet-gtk-test-XXXXXX", nullptr);
  if (home) {
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
      std::string dir = std::string(home) + "/" + var;
      g_mkdir_with_parents(dir.c_str(), 0700);
      g_setenv(var, dir.c_str(), TRUE);
    }
  }
  // The accessibility bus that the first program on a display starts keeps its socket in the cache
  // folder, and later web processes' sandboxes bind it: test programs sharing a display share one
  // cache folder that outlives them.
  if (const char* shared_cache = g_getenv("QUILLET_TEST_CACHE"); shared_cache && *shared_cache) {
    g_mkdir_with_parents(shared_cache, 0700);
    g_setenv("XDG_CACHE_HOME", shared_cache, TRUE);
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: GTK tests skipped\n");
    return 77;
  }
  int result = RUN_ALL_TESTS();
  if (home) {
    const gchar* remove[] = {"rm", "-rf", home, nullptr};
    g_spawn_sync(nullptr, const_cast<gchar**>(remove), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr);
    g_free(home);
  }
  return result;
}
