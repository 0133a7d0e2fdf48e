// Builds search-index streams in memory from page texts, the way packing does.
#pragma once

#include <string>
#include <vector>

#include "core/html/page_processor.h"

namespace quillet::search::testing {

struct PageSpec {
  int entry;
  std::string html;
};

inline Bytes BuildIndex(const std::vector<PageSpec>& pages) {
  html::THTMLProc proc;
  html::TMainHTMLProc main;
  html::ProcessedPage page;
  for (const PageSpec& spec : pages) {
    proc.Process(as_bytes(spec.html), "page.html", page);
    main.AddProcessed(spec.entry, page);
  }
  Bytes stream;
  main.SaveIndex(stream);
  return stream;
}

}  // namespace quillet::search::testing
