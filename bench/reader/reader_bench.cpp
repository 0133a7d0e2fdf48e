// Reader tools, timed in a real view:
//   reader_bench highlight PAGE WORD1 WORD2 RUNS: HighlightPage marking both words against the
//     engine's find controller marking every match of each word, same page, same run;
//   reader_bench play PAGE RUNS: the page's text read (as Play does) until the speech service has
//     taken it (SPEECHD_ADDRESS names the service).
// Prints medians and the figure's ratio; exits 3 when a limit is missed.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/objects/hit_highlight.h"
#include "gtk/highlight/highlighter.h"
#include "gtk/speech/page_text.h"
#include "gtk/speech/speech_voice.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool run_until(const std::function<bool()>& done, double timeout_ms = 60000) {
  auto start = Clock::now();
  while (!done()) {
    if (ms_since(start) > timeout_ms) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct View {
  GtkWidget* window;
  WebKitWebView* view;
  bool loaded = false;

  View() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 800);
    view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer data) {
                       if (e == WEBKIT_LOAD_FINISHED) static_cast<View*>(data)->loaded = true;
                     }),
                     this);
  }
  bool load(const std::string& uri) {
    loaded = false;
    webkit_web_view_load_uri(view, uri.c_str());
    return run_until([&] { return loaded; });
  }
};

std::string file_uri(const char* path) {
  char* uri = g_filename_to_uri(path, nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

int highlight(const char* page, const std::string& w1, const std::string& w2, int runs) {
  View v;
  std::string uri = file_uri(page);
  quillet::search::HighlightState state{{w1, w2}, false, true};
  quillet::config::SearchConfig colours{true, true, "", ""};
  auto marks = quillet::objects::HitMarks(state, colours);
  std::vector<double> ours, engine;
  int marked = 0;
  unsigned found_total = 0;
  WebKitFindController* find = webkit_web_view_get_find_controller(v.view);
  for (int i = 0; i < runs; ++i) {
    if (!v.load(uri)) return 1;
    std::optional<int> count;
    auto start = Clock::now();
    quillet::highlight::HighlightPage(v.view, marks, false, [&](int n) { count = n; });
    if (!run_until([&] { return count.has_value(); })) return 1;
    ours.push_back(ms_since(start));
    marked = *count;

    if (!v.load(uri)) return 1;
    found_total = 0;
    start = Clock::now();
    for (const std::string& word : {w1, w2}) {
      std::optional<unsigned> found;
      gulong ok = g_signal_connect(find, "found-text", G_CALLBACK(+[](WebKitFindController*, guint n, gpointer d) {
                                     *static_cast<std::optional<unsigned>*>(d) = n;
                                   }),
                                   &found);
      gulong none = g_signal_connect(find, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController*, gpointer d) {
                                       *static_cast<std::optional<unsigned>*>(d) = 0;
                                     }),
                                     &found);
      webkit_find_controller_search(find, word.c_str(), WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE, G_MAXUINT);
      bool got = run_until([&] { return found.has_value(); });
      g_signal_handler_disconnect(find, ok);
      g_signal_handler_disconnect(find, none);
      if (!got) return 1;
      found_total += *found;
    }
    engine.push_back(ms_since(start));
    webkit_find_controller_search_finish(find);
  }
  double ratio = median(ours) / median(engine);
  std::printf("HighlightPage of \"%s %s\" (%d marks): median %.1f ms; find controller (%u matches): %.1f ms; "
              "ratio %.2f (limit 1.5)\n",
              w1.c_str(), w2.c_str(), marked, median(ours), found_total, median(engine), ratio);
  return ratio <= 1.5 ? 0 : 3;
}

int play(const char* page, int runs) {
  View v;
  if (!v.load(file_uri(page))) return 1;
  auto voice = quillet::speech::SpeechDispatcherVoice::Open();
  if (!voice) {
    std::fprintf(stderr, "no speech service at SPEECHD_ADDRESS\n");
    return 1;
  }
  std::vector<double> times, reads;
  size_t chars = 0;
  for (int i = 0; i < runs; ++i) {
    bool done = false;
    auto start = Clock::now();
    quillet::speech::ReadPageText(v.view, [&](quillet::objects::PageText text) {
      reads.push_back(ms_since(start));
      voice->Cancel();
      const std::string& read = quillet::objects::TextToRead(text);
      chars = read.size();
      voice->Speak(read);
      done = true;
    });
    if (!run_until([&] { return done; })) return 1;
    times.push_back(ms_since(start));
  }
  std::printf("  of which reading the page's text: median %.1f ms\n", median(reads));
  voice->Cancel();
  double m = median(times);
  std::printf("Play on %s (%zu characters of text) to the speech service: median %.1f ms (limit 100 ms, ratio %.2f)\n",
              page, chars, m, m / 100.0);
  return m < 100 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) return 77;
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "highlight" && argc == 6) return highlight(argv[2], argv[3], argv[4], std::atoi(argv[5]));
  if (mode == "play" && argc == 4) return play(argv[2], std::atoi(argv[3]));
  std::fprintf(stderr, "usage: reader_bench highlight PAGE WORD1 WORD2 RUNS | play PAGE RUNS\n");
  return 2;
}
