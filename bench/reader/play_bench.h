// The control bar's Play on one page of a book, to the text reaching the speech service.
#pragma once

#include <string>

namespace quillet::bench {

// Exit status: 0 under 100 ms, 3 over it, 1 when nothing could be measured.
int PlayBench(const std::string& book, const std::string& url, int runs);

}  // namespace quillet::bench
