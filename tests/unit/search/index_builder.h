// Builds search-index streams in memory from page texts, the way packing does.
#pragma once

#include <string>
#include <vector>

#include "core/html/page_processor.h"

namespace quillet::search::testing {

struct TestPage {
  int entry;
  std::string html;
};

// The index stream; with `posting_counts`, also the counts entry that goes with it.
inline Bytes BuildIndex(const std::vector<TestPage>& pages, Bytes* posting_counts = nullptr) {
  html::PageProcessor proc;
  html::SearchIndexBuilder main;
  html::ProcessedPage page;
  for (const TestPage& test_page : pages) {
    proc.Process(as_bytes(test_page.html), "page.html", page);
    main.AddProcessed(test_page.entry, page);
  }
  Bytes stream;
  main.SaveIndex(stream, posting_counts);
  return stream;
}

}  // namespace quillet::search::testing
