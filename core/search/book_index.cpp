// Validation and decoding of the search-index stream, and the word query.
#include "core/search/book_index.h"

#include <algorithm>
#include <cstring>

#include "core/archive/block.h"
#include "core/archive/format.h"
#include "core/base/lines.h"
#include "core/html/str_sep_str.h"
#include "core/text/search_fold.h"

namespace quillet::search {
namespace {

Error Damaged(std::string message, size_t offset) {
  return make_error(ErrorCode::Corrupt, std::move(message), "search index offset " + std::to_string(offset));
}

// Cuts decoded list text into lines by the one line rule. Gives false as soon as there are more
// than max_lines lines: each line needs a table slot in the stream, so more lines mean damage, and
// stopping early keeps a small damaged stream from building huge line tables.
bool SplitLines(std::string_view text, size_t max_lines, RawVector<uint32_t>& begin, RawVector<uint32_t>& end) {
  begin.clear();
  end.clear();
  begin.reserve(std::min(text.size() / 8, max_lines) + 1);
  end.reserve(std::min(text.size() / 8, max_lines) + 1);
  return ForEachLine(text, [&](std::string_view line) {
    if (begin.size() == max_lines) return false;
    begin.push_back(static_cast<uint32_t>(line.data() - text.data()));
    end.push_back(static_cast<uint32_t>(line.data() + line.size() - text.data()));
    return true;
  });
}

// The same for a list whose lines only their starts are kept of: a line ends where the next
// begins, less its break. The table is sized by the LFs, as lines mostly end in CR LF.
bool SplitLineStarts(std::string_view text, size_t max_lines, RawVector<uint32_t>& begin) {
  size_t breaks = 0;
  for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p)));
       ++p)
    ++breaks;
  begin.clear();
  begin.reserve(std::min(breaks + 1, max_lines));
  return ForEachLine(text, [&](std::string_view line) {
    if (begin.size() == max_lines) return false;
    begin.push_back(static_cast<uint32_t>(line.data() - text.data()));
    return true;
  });
}

Status ReadListBlock(ByteView stream, size_t offset, archive::BlockDecoder& decoder, Bytes& text, const char* what,
                     size_t limit) {
  auto used = archive::ReadBlock(stream.subspan(offset), text, decoder, limit);
  if (!used) return Damaged(std::string("the ") + what + " block is damaged: " + used.error().message, offset);
  if (text.size() > UINT32_MAX)
    return make_error(ErrorCode::TooLarge, std::string("the ") + what + " block is too large");
  return {};
}

}  // namespace

Result<BookIndex> BookIndex::Parse(ByteView stream) {
  return Parse(stream, archive::PlausibleBlockOutput(stream.size()));
}

Result<BookIndex> BookIndex::Parse(ByteView stream, size_t max_block_output) {
  if (stream.size() < format::kIndexHeaderSize)
    return make_error(ErrorCode::Format, "the search index is shorter than its header");
  if (as_text(stream.first(format::kIndexMagic.size())) != format::kIndexMagic)
    return make_error(ErrorCode::Format, "the search index does not start with its magic");
  if (load_le<uint32_t>(stream.data() + format::kIndexVersionAt) != format::kIndexVersion)
    return make_error(ErrorCode::Format, "the search index has an unknown version");

  const size_t field_at[] = {format::kIndexTitlesOffsetAt, format::kIndexPageFilesOffsetAt, format::kIndexWordsOffsetAt,
                             format::kIndexPostingStartsOffsetAt, format::kIndexPostingsOffsetAt};
  uint64_t offset[5];
  for (int i = 0; i < 5; ++i) {
    offset[i] = load_le<uint32_t>(stream.data() + field_at[i]);
    if (offset[i] < format::kIndexHeaderSize || offset[i] > stream.size())
      return Damaged("a table offset lies outside the index", field_at[i]);
  }
  const uint64_t titles_at = offset[0], page_files_at = offset[1], words_at = offset[2], starts_at = offset[3],
                 postings_at = offset[4];

  BookIndex index;
  archive::BlockDecoder decoder;
  QUILLET_TRY(ReadListBlock(stream, titles_at, decoder, index.m_titles, "titles", max_block_output));
  size_t max_pages = std::min<size_t>(format::kMaxIndexedPages, stream.size() / 2);
  if (!SplitLines(as_text(index.m_titles), max_pages, index.m_title_begin, index.m_title_end))
    return Damaged("the titles block holds more pages than the index can name", titles_at);
  QUILLET_TRY(ReadListBlock(stream, words_at, decoder, index.m_words, "words", max_block_output));
  if (!SplitLineStarts(as_text(index.m_words), stream.size() / 4, index.m_word_begin))
    return Damaged("the words block holds more words than the posting starts can", words_at);

  const uint64_t pages = index.PageCount();
  const uint64_t words = index.WordCount();
  if (page_files_at + 2 * pages > stream.size()) return Damaged("the page table runs past the end", page_files_at);
  index.m_page_files = stream.subspan(page_files_at, 2 * pages);
  for (size_t p = 0; p < pages; ++p) {
    if (load_le<int16_t>(index.m_page_files.data() + 2 * p) < 0)
      return Damaged("a page names a negative entry number", page_files_at + 2 * p);
  }

  if (starts_at + 4 * (words + 1) > stream.size()) return Damaged("the posting starts run past the end", starts_at);
  index.m_posting_starts = stream.subspan(starts_at, 4 * (words + 1));
  int32_t previous = 0;
  for (size_t w = 0; w <= words; ++w) {
    int32_t start = load_le<int32_t>(index.m_posting_starts.data() + 4 * w);
    if (start < previous) return Damaged("the posting starts decrease", starts_at + 4 * w);
    previous = start;
  }
  const uint64_t total = static_cast<uint32_t>(previous);
  if (postings_at + 2 * total > stream.size()) return Damaged("the postings run past the end", postings_at);
  index.m_postings = stream.subspan(postings_at, 2 * total);
  // Negative page numbers read as 32768 and above here, so one unsigned comparison covers both.
  const std::byte* postings = index.m_postings.data();
  index.m_page_lengths.assign(pages, 0);
  for (size_t i = 0; i < total; ++i) {
    const uint16_t page = load_le<uint16_t>(postings + 2 * i);
    if (page >= pages) return Damaged("a posting names a page that does not exist", postings_at + 2 * i);
    ++index.m_page_lengths[page];
  }
  QUILLET_TRY(index.FoldWords());
  return index;
}

Status BookIndex::FoldWords() {
  if (FoldWordsInPlace()) return {};
  return FoldWordsOneByOne();
}

bool BookIndex::FoldWordsInPlace() {
  // Books store their words folded of case only, and most are ASCII, which folds to itself: only
  // the words that change are folded, where they stand. A shorter result is followed by line
  // breaks, which end the word as its own break does.
  const std::string_view words = as_text(m_words);
  char* const text = reinterpret_cast<char*>(m_words.data());
  std::string folded_word;
  size_t w = 0;
  for (size_t at = text::find_byte_fold_changes(words); at != std::string_view::npos;) {
    // The byte is no CR or LF, so it lies inside the word whose line holds it.
    w = WordAt(at, w);
    const size_t begin = m_word_begin[w], end = WordEnd(w);
    text::fold_for_search(words.substr(begin, end - begin), folded_word);
    if (folded_word.size() > end - begin) return false;
    std::memcpy(text + begin, folded_word.data(), folded_word.size());
    std::fill(text + begin + folded_word.size(), text + end, '\n');
    at = text::find_byte_fold_changes(words, end);
  }
  return true;
}

Status BookIndex::FoldWordsOneByOne() {
  // A few letters fold to a longer encoding: the words are then laid out anew, each followed by a
  // line break. Folding twice gives what folding once does, so words folded already may pass again.
  Bytes laid_out;
  laid_out.reserve(m_words.size() + m_words.size() / 8);
  RawVector<uint32_t> begins;
  begins.reserve(WordCount());
  std::string folded_word;
  for (size_t w = 0; w < WordCount(); ++w) {
    text::fold_for_search(Word(w), folded_word);
    if (laid_out.size() + folded_word.size() + 1 > UINT32_MAX)
      return make_error(ErrorCode::TooLarge, "the search index's words are too large once folded");
    begins.push_back(static_cast<uint32_t>(laid_out.size()));
    append_bytes(laid_out, as_bytes(folded_word));
    laid_out.push_back(std::byte{'\n'});
  }
  m_words = std::move(laid_out);
  m_word_begin = std::move(begins);
  return {};
}

std::string_view BookIndex::Title(size_t page) const {
  if (page >= PageCount()) return {};
  return as_text(m_titles).substr(m_title_begin[page], m_title_end[page] - m_title_begin[page]);
}

int BookIndex::Entry(size_t page) const {
  if (page >= PageCount()) return -1;
  return load_le<int16_t>(m_page_files.data() + 2 * page);
}

double BookIndex::AveragePageLength() const {
  if (m_page_lengths.empty()) return 0;
  double sum = 0;
  for (uint32_t length : m_page_lengths) sum += length;
  return sum / static_cast<double>(m_page_lengths.size());
}

std::string_view BookIndex::Word(size_t word) const {
  if (word >= WordCount()) return {};
  return as_text(m_words).substr(m_word_begin[word], WordEnd(word) - m_word_begin[word]);
}

size_t BookIndex::WordAt(size_t offset, size_t first_word) const {
  auto after = std::upper_bound(m_word_begin.begin() + static_cast<ptrdiff_t>(first_word), m_word_begin.end(),
                                static_cast<uint32_t>(offset));
  return static_cast<size_t>(after - m_word_begin.begin()) - 1;
}

size_t BookIndex::WordEnd(size_t word) const {
  size_t end = word + 1 < m_word_begin.size() ? m_word_begin[word + 1] : m_words.size();
  // Words hold no line breaks: what ends a word's line is its break (and any padding).
  while (end > m_word_begin[word] && (m_words[end - 1] == std::byte{'\n'} || m_words[end - 1] == std::byte{'\r'}))
    --end;
  return end;
}

// Searches the folded words as one text: query words hold no CR or LF, so a hit never spans two
// index words, and the hit's position tells which word it lies in.
void BookIndex::MarkPages(std::string_view word, bool whole_words, std::vector<uint8_t>& marks,
                          std::vector<uint32_t>* counts) const {
  const char* base = reinterpret_cast<const char*>(m_words.data());
  const size_t size = m_words.size();
  const bool inside = MatchesInsideWords(word, whole_words);
  size_t marked = static_cast<size_t>(std::count(marks.begin(), marks.end(), 1));
  size_t from = 0;
  size_t w = 0;
  const std::byte* occurrences =
      m_posting_counts.empty() ? nullptr : m_posting_counts.data() + format::kPostingCountsHeaderSize;
  // Once every page is marked, further matches cannot change the marks (short queries such as a
  // single letter match most words); counts go on to the end.
  while (from < size && !word.empty() && (counts != nullptr || marked < marks.size())) {
    const void* hit = memmem(base + from, size - from, word.data(), word.size());
    if (hit == nullptr) break;
    size_t at = static_cast<size_t>(static_cast<const char*>(hit) - base);
    w = WordAt(at, w);
    size_t begin = m_word_begin[w];
    size_t end = WordEnd(w);
    const std::string_view book_word(base + begin, end - begin);
    bool matches = at + word.size() <= end && (inside || WholeWordAt(book_word, at - begin, word.size()));
    if (!matches) {
      // Another place in the same word may stand apart (CJK text around it).
      from = at + 1;
      continue;
    }
    const int32_t first = load_le<int32_t>(m_posting_starts.data() + 4 * w);
    const int32_t last = load_le<int32_t>(m_posting_starts.data() + 4 * (w + 1));
    for (int32_t i = first; i < last; ++i) {
      const uint16_t page = load_le<uint16_t>(m_postings.data() + 2 * size_t(i));
      uint8_t& mark = marks[page];
      marked += mark ^ 1;
      mark = 1;
      if (counts) (*counts)[page] += occurrences ? std::to_integer<uint32_t>(occurrences[i]) : 1;
    }
    from = w + 1 < m_word_begin.size() ? m_word_begin[w + 1] : size;
  }
}

std::vector<uint8_t> BookIndex::TermMarks(const QueryTerm& term, bool whole_words) const {
  std::vector<uint8_t> marks(PageCount(), 0);
  if (term.words.empty()) return marks;
  MarkPages(term.words.front(), whole_words, marks);
  std::vector<uint8_t> also;
  for (size_t i = 1; i < term.words.size(); ++i) {
    if (std::find(marks.begin(), marks.end(), 1) == marks.end()) break;
    also.assign(PageCount(), 0);
    MarkPages(term.words[i], whole_words, also);
    for (size_t p = 0; p < marks.size(); ++p) marks[p] &= also[p];
  }
  return marks;
}

std::vector<uint32_t> BookIndex::TermFrequencies(const QueryTerm& term, bool whole_words) const {
  std::vector<uint32_t> frequencies(PageCount(), 0);
  std::vector<uint8_t> marks;
  std::vector<uint32_t> counts;
  for (size_t i = 0; i < term.words.size(); ++i) {
    marks.assign(PageCount(), 0);
    counts.assign(PageCount(), 0);
    MarkPages(term.words[i], whole_words, marks, &counts);
    for (size_t p = 0; p < frequencies.size(); ++p)
      frequencies[p] = i == 0 ? counts[p] : std::min(frequencies[p], counts[p]);
  }
  return frequencies;
}

bool BookIndex::SetPostingCounts(Bytes entry) {
  const size_t total = m_postings.size() / 2;
  if (entry.size() != format::kPostingCountsHeaderSize + total ||
      as_text(ByteView(entry).first(format::kPostingCountsMagic.size())) != format::kPostingCountsMagic ||
      load_le<uint32_t>(entry.data() + format::kPostingCountsTotalAt) != total) {
    m_posting_counts.clear();
    return false;
  }
  // A posting stands for at least one occurrence; a zero would be damage.
  const auto* counts = entry.data() + format::kPostingCountsHeaderSize;
  if (std::find(counts, counts + total, std::byte{0}) != counts + total) {
    m_posting_counts.clear();
    return false;
  }
  m_posting_counts = std::move(entry);
  return true;
}

std::vector<uint32_t> BookIndex::MatchPages(std::string_view query, bool whole_words, bool all_words) const {
  return MatchPages(ParseQuery(query), whole_words, all_words);
}

std::vector<uint32_t> BookIndex::MatchPages(const std::vector<QueryTerm>& terms, bool whole_words,
                                            bool all_words) const {
  std::vector<uint32_t> pages;
  if (terms.empty()) return pages;
  std::vector<uint8_t> marks = TermMarks(terms.front(), whole_words);
  for (size_t t = 1; t < terms.size(); ++t) {
    if (all_words && std::find(marks.begin(), marks.end(), 1) == marks.end()) break;
    std::vector<uint8_t> also = TermMarks(terms[t], whole_words);
    for (size_t p = 0; p < marks.size(); ++p) marks[p] = all_words ? (marks[p] & also[p]) : (marks[p] | also[p]);
  }
  for (size_t p = 0; p < marks.size(); ++p) {
    if (marks[p]) pages.push_back(static_cast<uint32_t>(p));
  }
  return pages;
}

void SearchIndex(std::string_view query, const BookIndex& index, std::vector<IndexResult>& results, bool whole_words,
                 bool all_words) {
  for (uint32_t page : index.MatchPages(query, whole_words, all_words)) {
    results.push_back(IndexResult{std::string(index.Title(page)), index.Entry(page)});
  }
}

}  // namespace quillet::search
