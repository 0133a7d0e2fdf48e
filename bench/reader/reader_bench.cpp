// Reader tools on a compiled book's pages, timed in a shown window with the pages served through
// the quillet scheme from the book's archive, as the viewer shows them:
//   reader_bench highlight BOOK URL WORD1 WORD2 RUNS: HighlightPage marking both words against the
//     engine's find controller marking every match of each word, same page, same run;
//   reader_bench play BOOK URL RUNS: the control bar's Play until the speech service has taken
//     the page's text (SPEECHD_ADDRESS names the service).
// Prints medians, the baseline and the ratio; exits 3 when a limit is missed, 1 when the
// benchmark cannot measure what it should.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/reader/highlight_bench.h"
#include "bench/reader/play_bench.h"

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) return 77;
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "highlight" && argc == 7)
    return quillet::bench::HighlightBench(argv[2], argv[3], {argv[4], argv[5]}, std::atoi(argv[6]));
  if (mode == "play" && argc == 5) return quillet::bench::PlayBench(argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(stderr, "usage: reader_bench highlight BOOK URL WORD1 WORD2 RUNS | play BOOK URL RUNS\n");
  return 2;
}
