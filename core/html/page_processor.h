// PageProcessor and SearchIndexBuilder: what packing does to pages and scripts, and the search index it gathers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/block.h"
#include "core/base/endian.h"
#include "core/base/result.h"

namespace quillet::html {

// The deflate level of the index's title and word lists. Sorted word lists gain most from the
// strongest level (on a 531-page documentation set the word list shrinks by 11 % against level
// 8), and the lists are small enough that it costs a few milliseconds.
inline constexpr int kIndexListLevel = 12;

// The byte stored for a word that stands `count` times in a page. Ranking gains little from the
// exact count of a frequent word (a page's score grows ever slower with it), so counts up to 3 are
// kept and larger ones keep their two leading bits, the bits below set to their middle (4 and 5
// give 5, 6 and 7 give 7, 8 to 11 give 10, ...; 255 at most): the counts entry of a documentation
// set shrinks by a sixth.
uint8_t StoredPostingCount(uint32_t count);

// True for ".html", ".htm" and ".js" (any case): these files pass through the page processor.
bool IsProcessedFile(std::string_view file_name);
// True for ".html" and ".htm" (any case): these files are indexed.
bool IsIndexedPage(std::string_view file_name);

// The result of processing one file: the text to store, and for pages the title and words.
struct ProcessedPage {
  Bytes text;                         // lines, each followed by the file's first line end
  std::string title;                  // empty for scripts and untitled pages
  std::vector<std::string> words;     // distinct words, sorted; empty for scripts
  std::vector<uint32_t> word_counts;  // how often each word stands in the page
  bool indexed = false;               // an HTML page
};

// Processes one file at a time; keeps its parser, optimizer and buffers between files.
// One instance per thread; instances share nothing.
class PageProcessor {
 public:
  PageProcessor();
  ~PageProcessor();
  PageProcessor(const PageProcessor&) = delete;
  PageProcessor& operator=(const PageProcessor&) = delete;

  // Splits the bytes into lines (stopping at a NUL), and for pages parses and compacts them.
  void Process(ByteView file_bytes, std::string_view file_name, ProcessedPage& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Gathers the search index over the pages of one archive, in ascending entry-number order.
class SearchIndexBuilder {
 public:
  SearchIndexBuilder();
  ~SearchIndexBuilder();
  SearchIndexBuilder(const SearchIndexBuilder&) = delete;
  SearchIndexBuilder& operator=(const SearchIndexBuilder&) = delete;

  // Reads the file, writes into `out` the text to store and indexes it when it is a page.
  Status AddPage(const std::string& path, int entry_number, Bytes& out);
  // Adds a page processed elsewhere (by a PageProcessor on a worker thread); takes its title and words.
  // The index stores page and entry numbers in 16 bits: a page whose entry number is above 32767,
  // or any page after the first 32768, is left out of the index and counted instead.
  void AddProcessed(int entry_number, ProcessedPage& page);

  size_t PageCount() const;
  size_t WordCount() const;
  // Pages left out of the index because their numbers do not fit it.
  size_t UnindexedPages() const;

  // Writes the complete search-index stream into `out` (replaced). Its title and word lists are
  // deflated at kIndexListLevel whatever the level of the rest of the book. With `posting_counts`,
  // also the entry that tells how often each posting's word stands in its page (format.h).
  void SaveIndex(Bytes& out, Bytes* posting_counts = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace quillet::html
