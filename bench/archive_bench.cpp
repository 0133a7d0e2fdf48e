// Archive benchmarks that need the library itself:
//   archive_bench extract              time Extract of a 50 KB page from a small book
//   archive_bench container OUT MB     write a signed container of MB mebibytes of incompressible
//                                      bytes behind a stub (input for the verify benchmark)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/archive/container.h"
#include "core/archive/format.h"
#include "core/archive/reader.h"
#include "core/archive/writer.h"
#include "core/base/file.h"

namespace {

using namespace quillet;
using Clock = std::chrono::steady_clock;

// Returns 1, the program's failure status, so a failing step can report and leave in one
// statement, `return die(...)`.
int die(const std::string& what) {
  std::fprintf(stderr, "archive_bench: %s\n", what.c_str());
  return 1;
}

// Whole paragraphs are added until the text reaches `size`, so the result runs over by up to one
// paragraph plus the closing tags. A size of 0 gives a page with an empty body.
std::string page_text(size_t size) {
  std::string page = "<html><head><title>Bench page</title></head><body>\n";
  for (int i = 0; page.size() < size; ++i)
    page += "<p>Paragraph " + std::to_string(i) + " with some words about archives and pages.</p>\n";
  return page + "</body></html>\n";
}

int bench_extract() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quillet-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "tree/pages");
  for (int i = 0; i < 200; ++i)
    std::ofstream(dir / "tree/pages" / ("p" + std::to_string(i) + ".html")) << page_text(2000);
  std::ofstream(dir / "tree/pages/big.html") << page_text(50 * 1024);
  std::string book = (dir / "book").string();
  // The stub stands in for the program part of a book. The placeholder trailer goes in behind it,
  // and `*p` is the trailer's offset, needed again for signing and to find the archive that
  // follows the trailer.
  std::ofstream(book) << std::string(8192, 'S');
  auto p = archive::AppendPlaceholderTrailer(book);
  if (!p) return die(p.error().describe());
  {
    // The writer lives only in this block, so it is destroyed before SignContainer and the reader
    // work on the same file.
    auto writer = archive::ArchiveWriter::OpenAppend(book);
    if (!writer) return die(writer.error().describe());
    auto built = (*writer)->BuildFrom((dir / "tree").string());
    if (!built) return die(built.error().describe());
  }
  if (auto s = archive::SignContainer(book, *p); !s) return die(s.error().describe());
  auto arch = archive::ArchiveReader::OpenRead(book, *p + format::kTrailerSize);
  if (!arch) return die(arch.error().describe());
  size_t size = 0;
  const int rounds = 2000;
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    // The tree holds pages/big.html, but the name asked for has capitals and a backslash, so the
    // time includes the reader's matching of such names.
    auto data = (*arch)->Extract("Pages\\Big.html");
    // The sample is taken before the result is checked, which keeps the check out of the time.
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (!data) return die(data.error().describe());
    size = data->size();
  }
  std::sort(times.begin(), times.end());
  // With 2000 sorted samples these are the ones at index 1000 and index 1980.
  double median = times[times.size() / 2], p99 = times[times.size() * 99 / 100];
  std::printf("extract of a %zu-byte page: median %.1f us, p99 %.1f us (budget 1000 us: %.3fx)\n", size, median, p99,
              median / 1000.0);
  std::filesystem::remove_all(dir);
  return 0;
}

int make_container(const std::string& out, uint64_t mebibytes) {
  std::filesystem::remove(out);
  std::ofstream(out) << std::string(200000, 'S');
  auto p = archive::AppendPlaceholderTrailer(out);
  if (!p) return die(p.error().describe());
  auto file = base::File::Open(out, base::FileMode::ReadWrite);
  if (!file) return die(file.error().describe());
  // One mebibyte held as 64-bit words: 1048576 / 8 = 131072 of them, refilled for each write.
  std::vector<uint64_t> chunk((size_t{1} << 20) / 8);
  // The generator state must not start at zero, because shifts and exclusive-ors of zero give zero
  // again. The fixed start makes each run write the same bytes, and the payload begins right
  // behind the trailer.
  uint64_t x = 0x9E3779B97F4A7C15ull, at = *p + format::kTrailerSize;
  for (uint64_t m = 0; m < mebibytes; ++m) {
    for (auto& w : chunk) {
      // Each step works on the result of the one before, and the state carries over from chunk to
      // chunk, so the chunks do not simply repeat the first.
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      w = x;
    }
    ByteView bytes(reinterpret_cast<const std::byte*>(chunk.data()), chunk.size() * 8);
    if (auto s = file->WriteAt(at, bytes); !s) return die(s.error().describe());
    at += bytes.size();
  }
  // Closed before signing, since SignContainer is given the path and not this open file.
  file->Close();
  if (auto s = archive::SignContainer(out, *p); !s) return die(s.error().describe());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "extract") return bench_extract();
  if (mode == "container" && argc == 4) return make_container(argv[2], std::strtoull(argv[3], nullptr, 10));
  std::fprintf(stderr, "usage: archive_bench extract | archive_bench container OUT MEBIBYTES\n");
  return 2;
}
