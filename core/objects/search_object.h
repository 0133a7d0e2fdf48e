// SearchObject: window.external.Search, the book's full-text search offered to page scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/endian.h"
#include "core/base/result.h"
#include "core/objects/script_names.h"
#include "core/search/book_index.h"
#include "core/search/do_search.h"

namespace quillet::objects {

using search::BookIndex;
using search::EntryPathFn;
using search::HighlightState;

// The open book as every Search object of one viewer sees it: its index (decoded on the first
// query and kept for the run), its entry paths, the two settings the search reads, and the
// process-wide highlight state. Starts with no book open, the state of a viewer whose archive did
// not open and of a program that opens none: queries then fail and highlighting is not offered.
// UI thread only.
class SearchBook {
 public:
  // The book's decoded index stream, empty when the book has none. The bytes must stay valid
  // until Close() (the archive keeps its decoded index for the run).
  using IndexStreamFn = std::function<Result<ByteView>()>;

  // The stored bytes of an entry, for the page text that phrases and snippets need.
  using EntryBytesFn = std::function<Result<Bytes>(uint32_t entry)>;

  void Open(IndexStreamFn index_stream, EntryPathFn entry_path, std::string contents_area, bool highlight_enabled);
  // The most a block inside the index may inflate to (the archive's own bound, see
  // ArchiveReader::MaxBlockOutput); without it the bound follows the index stream's size.
  void SetMaxBlockOutput(size_t bytes) { m_max_block_output = bytes; }
  // The book's posting counts entry, read with the index; without it every matching word counts
  // once in the ranking.
  using PostingCountsFn = std::function<std::optional<Bytes>()>;
  void SetPostingCounts(PostingCountsFn posting_counts) { m_posting_counts = std::move(posting_counts); }
  // Without it, phrases ask only for their words and results have no snippets.
  void SetEntryBytes(EntryBytesFn entry_bytes) { m_entry_bytes = std::move(entry_bytes); }
  // Called after every query that replaced the highlight state, so the window can mark the page
  // it shows again (and remove the old marks).
  void SetHighlightChanged(std::function<void()> changed) { m_highlight_changed = std::move(changed); }
  void HighlightChanged() const {
    if (m_highlight_changed) m_highlight_changed();
  }
  // The book is going away: the index and the archive callbacks are dropped. The highlight state
  // stays.
  void Close();
  bool IsOpen() const { return static_cast<bool>(m_index_stream); }

  // The decoded index; nullptr for a book without one. An error when no book is open or the
  // index is damaged; the outcome of the first call is kept, so a damaged index is reported on
  // every query without being decoded again.
  Result<const BookIndex*> Index();
  // The archive path of an entry, "" when there is none (or no book).
  std::string EntryPath(uint32_t entry) const;
  // The visible text of an entry's page; empty function without a source of entry bytes.
  search::PageTextFn PageText() const;
  const std::string& ContentsArea() const { return m_contents_area; }
  // Search-HighlightEnabled as read at start; false without a book.
  bool HighlightEnabled() const { return IsOpen() && m_highlight_enabled; }
  // Replaced by every query of any Search object; read by the pages' highlighting.
  HighlightState& Highlight() { return m_highlight; }
  const HighlightState& Highlight() const { return m_highlight; }

 private:
  IndexStreamFn m_index_stream;
  EntryPathFn m_entry_path;
  EntryBytesFn m_entry_bytes;
  PostingCountsFn m_posting_counts;
  std::function<void()> m_highlight_changed;
  size_t m_max_block_output = 0;  // 0: bounded by the index stream's size
  std::string m_contents_area;
  bool m_highlight_enabled = false;
  std::optional<Result<std::unique_ptr<BookIndex>>> m_index;  // set by the first Index()
  HighlightState m_highlight;
};

class SearchObject : public scripting::ScriptObject {
 public:
  explicit SearchObject(std::shared_ptr<SearchBook> book);

  std::string_view ClassName() const override { return "SearchAutoObj"; }
  std::span<const scripting::MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const scripting::MemberInfo> MemberTable();

  // Runs the query and keeps its results in this object until its next query; returns their
  // number. On failure the object holds no results and the highlight state is unchanged.
  Result<int32_t> DoSearch(std::string query, bool browser_pages_only, bool all_words, bool whole_words,
                           bool highlight);
  // Title and address of result idx of the last query; "" when idx is out of range.
  Result<std::string> ResultTitle(int32_t idx);
  Result<std::string> ResultLocation(int32_t idx);
  Result<bool> HighlightEnabled();
  // As DoSearch, with the results in relevance order: pages with the query's words in their
  // title first, then those holding more of its words, then by a BM25-style weight.
  Result<int32_t> RankedSearch(std::string query, bool browser_pages_only, bool all_words, bool whole_words,
                               bool highlight);
  // Result idx of the last query as HTML: the text around its first hit, escaped, with the hit
  // words in <mark> elements; "" when idx is out of range or the page has no text to show.
  Result<std::string> ResultSnippet(int32_t idx);

  const std::vector<std::string>& ResultTitles() const { return m_result_titles; }
  // The archive entry of each title, same order.
  const std::vector<int>& ResultEntries() const { return m_result_entries; }
  const std::vector<std::string>& ResultLocations() const { return m_result_locations; }

 private:
  void Clear();
  Result<int32_t> Run(std::string query, const search::SearchOptions& options);

  std::shared_ptr<SearchBook> m_book;
  std::vector<std::string> m_result_titles;
  std::vector<int> m_result_entries;
  std::vector<std::string> m_result_locations;
  std::vector<search::QueryTerm> m_terms;  // of the last query
  bool m_whole_words = false;
  std::vector<std::optional<std::string>> m_snippets;  // made on first request
};

}  // namespace quillet::objects
