// Fuzzes the page processor: process the input as an HTML page, index it, and read the index back;
// and the headings a made contents page lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/base/lines.h"
#include "core/compiler/contents_page.h"
#include "core/html/page_processor.h"
#include "core/html/parser_optimizer.h"
#include "core/search/book_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quillet::html::PageProcessor proc;
  quillet::ByteView input(reinterpret_cast<const std::byte*>(data), size);
  quillet::html::ProcessedPage page;
  proc.Process(input, "page.html", page);
  // The compacted text is never longer than the input plus one CR LF per line.
  if (page.text.size() > 2 * size + 2) std::abort();
  // Compaction only ever removes blanks and line breaks.
  auto without_blanks = [](std::string_view text) {
    std::string kept;
    for (char c : text)
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') kept.push_back(c);
    return kept;
  };
  const std::string_view html = quillet::TextBeforeNul(quillet::as_text(input));
  if (without_blanks(html) != without_blanks(quillet::as_text(page.text))) std::abort();
  // The kept ranges lie inside the page, in order, apart.
  static quillet::html::HtmlParser parser;
  parser.Execute(html);
  size_t last_end = 0;
  for (auto [begin, end] : parser.Kept()) {
    if (begin < last_end || end < begin || end > html.size()) std::abort();
    last_end = end;
  }
  // Every heading a contents page lists has text and an anchor to link to.
  for (const auto& heading : quillet::compiler::PageHeadings(html)) {
    if (heading.text.empty() || heading.anchor.empty() || heading.level < 2 || heading.level > 3) std::abort();
  }
  for (size_t i = 1; i < page.words.size(); ++i) {
    if (!(page.words[i - 1] < page.words[i]) || page.words[i].size() < 2) std::abort();
  }

  quillet::html::SearchIndexBuilder main;
  main.AddProcessed(3, page);
  proc.Process(input, "script.js", page);
  main.AddProcessed(4, page);
  quillet::Bytes stream;
  main.SaveIndex(stream);
  // Whatever the page holds, the index written for it reads back and finds it by its own words.
  auto index = quillet::search::BookIndex::Parse(stream);
  if (!index || index->PageCount() != 1) std::abort();
  for (size_t w = 0; w < index->WordCount() && w < 4; ++w) {
    auto pages = index->MatchPages(index->Word(w), true, true);
    if (pages.size() != 1 || pages[0] != 0) std::abort();
  }
  return 0;
}
