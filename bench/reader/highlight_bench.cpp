// HighlightPage against the engine's find controller on one page of a book, same page, same run.
#include "bench/reader/highlight_bench.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

#include "bench/reader/book_pane.h"
#include "core/objects/hit_highlight.h"
#include "gtk/highlight/highlighter.h"

namespace quillet::bench {
namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string js_list(const std::vector<std::string>& words) {
  std::string out = "[";
  for (const std::string& w : words) out += (out.size() > 1 ? ",'" : "'") + w + "'";
  return out + "]";
}

std::vector<long> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<long> out;
  for (long n; in >> n;) out.push_back(n);
  return out;
}

// Occurrences of each word, ignoring case, in the body's rendered text: what the find controller
// searches (it sees no hidden text and finds matches across element boundaries).
std::vector<long> rendered_counts(BookPane& page, const std::vector<std::string>& words) {
  return numbers(
      page.eval("(function (words) { var t = document.body.innerText.toLowerCase();"
                " return words.map(function (w) { var n = 0;"
                "   for (var i = t.indexOf(w); i >= 0; i = t.indexOf(w, i + w.length)) n++;"
                "   return n; }).join(' '); })(" +
                js_list(words) + ")"));
}

// The marks the highlighter made for each word.
std::vector<long> mark_counts(BookPane& page, size_t words) {
  return numbers(
      page.eval("(function (n) { var r = []; for (var k = 0; k < n; k++)"
                " { var all = document.querySelectorAll('[data-quillet-hit=\"' + k + '\"]'), shown = 0;"
                "   all.forEach(function (s) { if (s.getClientRects().length) shown++; });"
                "   r.push(all.length, shown); }"
                " return r.join(' '); })(" +
                std::to_string(words) + ")"));
}

// Marks every match of the word with the engine's find controller; the number found, or nothing
// when the controller did not answer.
std::optional<unsigned> find_all(WebKitFindController* find, const std::string& word) {
  std::optional<unsigned> found;
  gulong ok = g_signal_connect(find, "found-text", G_CALLBACK(+[](WebKitFindController*, guint n, gpointer d) {
                                 *static_cast<std::optional<unsigned>*>(d) = n;
                               }),
                               &found);
  gulong none = g_signal_connect(
      find, "failed-to-find-text",
      G_CALLBACK(+[](WebKitFindController*, gpointer d) { *static_cast<std::optional<unsigned>*>(d) = 0; }), &found);
  webkit_find_controller_search(find, word.c_str(), WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE, G_MAXUINT);
  run_until([&] { return found.has_value(); });
  g_signal_handler_disconnect(find, ok);
  g_signal_handler_disconnect(find, none);
  return found;
}

}  // namespace

int HighlightBench(const std::string& book, const std::string& url, const std::vector<std::string>& words, int runs) {
  BookPane page(book);
  if (!page.error().empty()) return std::fprintf(stderr, "%s\n", page.error().c_str()), 1;
  search::HighlightState state{words, false, true, {}};
  config::SearchConfig colours{true, true, "", ""};
  auto marks = objects::HitMarks(state, colours);
  WebKitFindController* find = webkit_web_view_get_find_controller(page.view());
  std::vector<double> ours, engine;
  int marked = 0;
  std::vector<long> per_word, rendered;
  std::vector<unsigned> found(words.size());
  for (int run = 0; run < runs; ++run) {
    // Each side gets the page freshly loaded and drawn; each time ends when the page has drawn a
    // frame with the marks.
    if (!page.load(url)) return std::fprintf(stderr, "cannot load %s: %s\n", url.c_str(), page.error().c_str()), 1;
    rendered = rendered_counts(page, words);
    std::optional<int> count;
    auto start = Clock::now();
    highlight::HighlightPage(page.view(), marks, objects::HighlightRequest{}, [&](int n) { count = n; });
    if (!run_until([&] { return count.has_value(); }) || !page.wait_frame()) return 1;
    ours.push_back(ms_since(start));
    marked = *count;
    per_word = mark_counts(page, words.size());

    if (!page.load(url)) return 1;
    start = Clock::now();
    for (size_t k = 0; k < words.size(); ++k) {
      auto n = find_all(find, words[k]);
      if (!n) return std::fprintf(stderr, "the find controller did not answer\n"), 1;
      found[k] = *n;
    }
    if (!page.wait_frame()) return 1;
    engine.push_back(ms_since(start));
    webkit_find_controller_search_finish(find);
  }
  // The find controller sees only rendered text, so it must find what the rendered text holds;
  // the highlighter marks hidden text too, and cannot mark a match split across elements.
  bool plausible = per_word.size() == 2 * words.size() && rendered.size() == words.size();
  std::printf("matches on %s:\n", url.c_str());
  for (size_t k = 0; plausible && k < words.size(); ++k) {
    long all = per_word[2 * k], shown = per_word[2 * k + 1];
    std::printf(
        "  \"%s\": %ld marks, of which %ld in hidden text; find controller %u; rendered text %ld, of which "
        "%ld across element boundaries\n",
        words[k].c_str(), all, all - shown, found[k], rendered[k], rendered[k] - shown);
    plausible = all > 0 && found[k] > 0 && found[k] == rendered[k] && shown <= rendered[k];
  }
  if (!plausible) return std::fprintf(stderr, "the marks do not match what the find controller found\n"), 1;
  double ratio = median(ours) / median(engine);
  std::printf("HighlightPage (%d marks): median %.1f ms; find controller: median %.1f ms; ratio %.2f (limit 1.5)\n",
              marked, median(ours), median(engine), ratio);
  return ratio <= 1.5 ? 0 : 3;
}

}  // namespace quillet::bench
