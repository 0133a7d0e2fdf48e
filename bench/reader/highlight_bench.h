// HighlightPage against the engine's own find controller on one page of a book.
#pragma once

#include <string>
#include <vector>

namespace quillet::bench {

// Exit status: 0 within 1.5 x the find controller, 3 over it, 1 when nothing could be measured.
int HighlightBench(const std::string& book, const std::string& url, const std::vector<std::string>& words, int runs);

}  // namespace quillet::bench
