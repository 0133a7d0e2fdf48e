// BookIndex: a validated, decoded search-index stream and the word query over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/endian.h"
#include "core/base/result.h"
#include "core/search/query.h"

namespace quillet::search {

// One page found by a query: its title and archive entry number.
struct IndexResult {
  std::string title;
  int entry = 0;
};

// The index of a book, decoded once and kept for every query of a run. Parse checks the whole
// stream (header offsets, block lengths, table sizes, posting starts, page and entry numbers), so
// queries afterwards cannot read out of bounds. The stream's tables are read in place: the stream
// must outlive the index. Titles and words are decoded into the index's own memory.
class BookIndex {
 public:
  // The titles and words blocks may inflate to at most `max_block_output` bytes each (larger is
  // damage); readers of an archive pass its ArchiveReader::MaxBlockOutput. The default bounds them by
  // the stream's own size (archive::PlausibleBlockOutput).
  static Result<BookIndex> Parse(ByteView stream);
  static Result<BookIndex> Parse(ByteView stream, size_t max_block_output);

  size_t PageCount() const { return m_title_begin.size(); }
  size_t WordCount() const { return m_word_begin.size(); }
  std::string_view Title(size_t page) const;
  int Entry(size_t page) const;
  // A word as queries see it: folded for search (case and diacritics).
  std::string_view Word(size_t word) const;
  // The number of distinct words of a page (its postings), and its mean over all pages: the
  // page length that relevance weighs against.
  uint32_t PageLength(size_t page) const { return page < m_page_lengths.size() ? m_page_lengths[page] : 0; }
  double AveragePageLength() const;

  // Page numbers, ascending, that the query finds. The query is cut into terms (ParseQuery):
  // words and quoted phrases, folded of case and diacritics. A query word matches an index word,
  // also folded, by WordMatches. A term is held by the pages that hold every one of its words.
  // Without all words the pages of every term are united; with all words only pages holding every
  // term are kept. (Whether a phrase's words stand in order needs the page text: see DoSearch.)
  std::vector<uint32_t> MatchPages(std::string_view query, bool whole_words, bool all_words) const;
  std::vector<uint32_t> MatchPages(const std::vector<QueryTerm>& terms, bool whole_words, bool all_words) const;

  // One mark per page: 1 where the page holds every word of the term.
  std::vector<uint8_t> TermMarks(const QueryTerm& term, bool whole_words) const;
  // How often each page holds the term, 0 where it does not: for one word, the occurrences of
  // every index word it matches added up; for a phrase, the fewest of any of its words. Without
  // posting counts every matching index word counts once.
  std::vector<uint32_t> TermFrequencies(const QueryTerm& term, bool whole_words) const;

  // Takes the book's posting counts entry (format::kPostingCountsEntry): how often each posting's
  // word stands in its page. False, and the index goes on without them, when the entry does not
  // belong to this index (another number of postings) or is damaged.
  bool SetPostingCounts(Bytes entry);
  bool HasPostingCounts() const { return !m_posting_counts.empty(); }

 private:
  BookIndex() = default;
  // Marks in `marks` the pages of every index word that `word` (folded) matches; with `counts`,
  // also adds up there how often those words stand in each page (and goes through every match).
  void MarkPages(std::string_view word, bool whole_words, std::vector<uint8_t>& marks,
                 std::vector<uint32_t>* counts = nullptr) const;
  // The word whose line holds the byte at `offset` of the words, looked for from `first_word` on.
  size_t WordAt(size_t offset, size_t first_word) const;
  // Where the word ends in the words (its line's end, less the break).
  size_t WordEnd(size_t word) const;
  bool FoldWordsInPlace();
  Status FoldWordsOneByOne();
  Status FoldWords();

  Bytes m_titles;
  RawVector<uint32_t> m_title_begin;
  RawVector<uint32_t> m_title_end;
  // The words, folded for search (case and diacritics) once read: books store them folded of case
  // only. Mostly the words block as it was read, each word where it stood (one that folds shorter
  // ends early, padded with line breaks); else laid out anew, one word per line.
  Bytes m_words;
  RawVector<uint32_t> m_word_begin;
  RawVector<uint32_t> m_page_lengths;
  ByteView m_page_files;      // P signed 16-bit entry numbers
  ByteView m_posting_starts;  // W + 1 signed 32-bit positions
  ByteView m_postings;        // signed 16-bit page numbers
  Bytes m_posting_counts;     // the counts entry, header included; empty without one
};

// Runs the query on the index and appends one result per page found, in ascending page order.
void SearchIndex(std::string_view query, const BookIndex& index, std::vector<IndexResult>& results, bool whole_words,
                 bool all_words);

}  // namespace quillet::search
