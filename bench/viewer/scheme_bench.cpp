// Times quillet:// requests for a 50 KB page packed into a real archive: the native LoadEntry
// (parse, lookup, inflate) and a page's fetch of the entry through the scheme, against a fetch of
// the same bytes that the scheme serves from memory (the baseline, same run, same path), and a
// 2 KB answer from memory, which shows the engine's fixed cost of a request.
// Run under a display (xvfb-run).
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/archive/reader.h"
#include "core/archive/writer.h"
#include "gtk/pane/browser_pane.h"
#include "gtk/protocol/archive_scheme.h"

namespace {

using namespace quillet;

// With 300 fetches the page runs 30 batches of ten and takes the sorted time at index 15. A count
// that is not a multiple of ten would round up to a full last batch.
constexpr int kFetches = 300;

// About 50 KB of varied prose in paragraphs, as a book chapter looks.
std::string chapter() {
  static const char* words[] = {"garden",  "river",   "morning", "stone",  "letter", "winter", "lantern", "quiet",
                                "harbour", "orchard", "meadow",  "candle", "bridge", "window", "forest",  "shadow"};
  std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Chapter</title></head><body>\n";
  // The fixed start value makes every run produce the same text, so page size and compressibility
  // stay equal between runs.
  unsigned seed = 7;
  // The size is tested only between paragraphs, so the body ends with a complete one and runs
  // somewhat past 51200 bytes.
  while (html.size() < 51200) {
    html += "<p>";
    for (int i = 0; i < 60; ++i) {
      // The word is picked with bits 16 to 19 because the lowest bits of such a generator repeat
      // after a few steps.
      seed = seed * 1103515245u + 12345u;
      html += words[(seed >> 16) % 16];
      html += (i % 11 == 10) ? ". " : " ";
    }
    html += "</p>\n";
  }
  return html + "</body></html>\n";
}

// The changing query gives every fetch its own address, so an answer kept for one address cannot
// stand in for a later request. The first two loops only warm up both paths and their times are
// dropped. Results leave the page through its title, which main polls. Each N is a placeholder
// that main fills in.
const char* kRunner = R"(<!DOCTYPE html><html><body><script>
// Timer resolution in pages is coarse, so requests are timed in batches of ten; the median batch
// gives the time of one request.
async function loop(path, n) {
  const times = [];
  for (let i = 0; i < n; i += 10) {
    const t0 = performance.now();
    for (let j = i; j < i + 10; ++j) {
      const text = await (await fetch(path + '?' + j)).text();
      if (text.length < 1000) throw new Error('short answer');
    }
    times.push((performance.now() - t0) / 10);
  }
  times.sort((a, b) => a - b);
  return times[times.length >> 1];
}
(async () => {
  await loop('page.html', 20); await loop('mem/page.html', 20);
  const archive = await loop('page.html', N), memory = await loop('mem/page.html', N);
  const small = await loop('mem/small.html', N);
  document.title = 'done ' + archive + ' ' + memory + ' ' + small;
})().catch(e => document.title = 'error ' + e);
</script></body></html>)";

}  // namespace

// Packs the page and the runner into a temporary book, times the native loads, then lets the
// runner time its fetches in a real pane. Exit code 1 means the setup or the page failed, 3 that
// the archive fetch missed its limit.
int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  gchar* dir = g_dir_make_tmp("quillet-scheme-bench-XXXXXX", nullptr);
  std::string root = std::string(dir) + "/book";
  g_mkdir_with_parents((root + "/ebook").c_str(), 0700);
  std::string page = chapter();
  std::ofstream(root + "/ebook/page.html") << page;
  std::string runner = kRunner;
  // Each call swaps a single N for the count. The second search stops at the memory loop's N, and
  // once that is gone the same search finds the small page's. If the script's text changes so that
  // a search finds nothing, replace throws out_of_range.
  runner.replace(runner.find("N), memory"), 1, std::to_string(kFetches));
  runner.replace(runner.find("N);\n"), 1, std::to_string(kFetches));
  runner.replace(runner.find("N);\n"), 1, std::to_string(kFetches));
  std::ofstream(root + "/ebook/runner.html") << runner;

  std::string book = std::string(dir) + "/book.bin";
  auto writer = archive::ArchiveWriter::OpenAppend(book);
  if (!writer || !(*writer)->BuildFrom(root)) return std::fprintf(stderr, "cannot pack the bench book\n"), 1;
  // The writer is destroyed before the reader opens the same file.
  writer->reset();
  // Offset 0, since this file is a plain archive with no program in front of it.
  auto arch = archive::ArchiveReader::OpenRead(book, 0);
  if (!arch) return std::fprintf(stderr, "cannot open the bench book: %s\n", arch.error().describe().c_str()), 1;
  // Taking the baseline bytes from the archive rather than from the generated string also proves
  // that the entry can be read back before anything is timed.
  auto served = (*arch)->Extract("ebook\\page.html");
  if (!served) return 1;
  Bytes in_memory = *served;
  // A 2 KB answer shows what one request costs the engine whatever its size.
  Bytes small_page(in_memory.begin(), in_memory.begin() + 2048);

  WebKitWebContext* context = webkit_web_context_new();
  auto from_archive = protocol::ArchiveEntryLoader(**arch);
  // The handler captures the loader and both buffers by reference, so they are declared first and
  // outlive the registration. The registration in turn precedes the LoadEntry loop, which passes
  // an address and no loader.
  protocol::ArchiveSchemeRegistration registration(context,
                                                   [&](std::string_view path) -> Result<protocol::ServedEntry> {
                                                     // The mem names exist only here, not in the packed
                                                     // tree. Both kinds of request thus take the same
                                                     // route up to this point, and their difference is
                                                     // the archive's share.
                                                     if (path == "ebook\\mem\\page.html")
                                                       return protocol::ServedEntry{in_memory, std::string(path)};
                                                     if (path == "ebook\\mem\\small.html")
                                                       return protocol::ServedEntry{small_page, std::string(path)};
                                                     return from_archive(path);
                                                   });

  // Native side: parse, look up and inflate, as every request does.
  std::vector<double> native;
  for (int i = 0; i < 2000; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    auto entry = protocol::LoadEntry("quillet://ebook/page.html");
    // The clock stops before the size check below, which confirms that the whole page came back
    // without adding to the sample.
    native.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    if (!entry || entry->data.size() != in_memory.size()) return 1;
  }
  std::sort(native.begin(), native.end());

  pane::BrowserPane pane(context);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), pane.widget());
  gtk_widget_show_all(window);
  pane.navigate("quillet://ebook/runner.html");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::string title;
  while (std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    const char* t = webkit_web_view_get_title(pane.view());
    // The view has no title until the page sets one, hence the null test.
    title = t ? t : "";
    if (title.rfind("done", 0) == 0 || title.rfind("error", 0) == 0) break;
  }
  double archive_ms = 0, memory_ms = 0, small_ms = 0;
  // Demanding three numbers turns an error title and a title still empty at the deadline into the
  // same failure. A title of "done 1.2 0.8 0.5" gives an archive time of 1.2 ms.
  if (std::sscanf(title.c_str(), "done %lf %lf %lf", &archive_ms, &memory_ms, &small_ms) != 3)
    return std::fprintf(stderr, "bench page failed: %s\n", title.c_str()), 1;

  std::printf("scheme: %zu-byte page (%.1f KB) from the archive\n", in_memory.size(), in_memory.size() / 1024.0);
  std::printf("  LoadEntry (parse, lookup, inflate) median %.1f us\n", native[native.size() / 2]);
  std::printf("  page fetch through quillet://, median of batches, %.2f ms (limit 2 ms)\n", archive_ms);
  // The guard avoids a division by zero when the coarse page timer reports 0. Times of 1.2 and 0.8
  // ms print a ratio of 1.50.
  std::printf("  baseline: same scheme serving the bytes from memory, median %.2f ms; ratio %.2f\n", memory_ms,
              memory_ms > 0 ? archive_ms / memory_ms : 0.0);
  std::printf("  a 2 KB answer from memory, median %.2f ms: the engine's own cost of one request\n", small_ms);
  gtk_widget_destroy(window);
  g_object_unref(context);
  // The argument list points into dir, so dir is freed only after the synchronous spawn has
  // returned.
  const gchar* rm[] = {"rm", "-rf", dir, nullptr};
  g_spawn_sync(nullptr, const_cast<gchar**>(rm), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr);
  g_free(dir);
  return archive_ms < 2.0 ? 0 : 3;
}
