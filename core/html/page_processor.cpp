// Page processing while packing (line normalising, parsing, compaction) and the index it gathers.
#include "core/html/page_processor.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>

#include "core/archive/block.h"
#include "core/archive/format.h"
#include "core/base/ascii.h"
#include "core/base/file.h"
#include "core/base/lines.h"
#include "core/html/parser_optimizer.h"
#include "core/html/str_sep_str.h"

namespace quillet::html {
namespace {

// The extension of the last path component, dot included, A to Z folded; empty without a dot.
std::string FoldedExtension(std::string_view file_name) {
  size_t slash = file_name.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  // Searching only the last component keeps a dot in a directory name out of it: "v1.2/readme"
  // gives an empty extension, "v1.2/a.HTM" gives ".htm".
  size_t dot = base.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(base.substr(dot));
  ascii_lower_in_place(ext);
  return ext;
}

// Together with std::equal_to<> this lets word_ids be searched by string_view without building a
// std::string. The standard guarantees that a string and a view of equal bytes hash alike.
struct TransparentHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// Keeps the top two bits and sets the highest dropped bit. For 9, bits is 4 and below is 2, so 8 +
// 2 gives 10. For 300, 256 + 64 gives 320, which is capped to 255.
uint8_t StoredPostingCount(uint32_t count) {
  const int bits = std::bit_width(count);
  // Returning here for 0 to 3 also keeps `below` at 1 or more, which the shift by below - 1 needs.
  if (bits <= 2) return static_cast<uint8_t>(count);
  const int below = bits - 2;
  const uint32_t rounded = ((count >> below) << below) + (uint32_t{1} << (below - 1));
  return static_cast<uint8_t>(std::min<uint32_t>(rounded, 255));
}

bool IsProcessedFile(std::string_view file_name) {
  std::string ext = FoldedExtension(file_name);
  return ext == ".html" || ext == ".htm" || ext == ".js";
}

bool IsIndexedPage(std::string_view file_name) {
  std::string ext = FoldedExtension(file_name);
  return ext == ".html" || ext == ".htm";
}

struct PageProcessor::Impl {
  HtmlParser parser;
  HtmlOptimizer optimizer;
  std::string scratch;
};

PageProcessor::PageProcessor() : m_impl(std::make_unique<Impl>()) {}
PageProcessor::~PageProcessor() = default;

// Replaces every field of `out`, so one ProcessedPage can serve many files. For pages the parser
// must run before the optimizer, which uses the kept ranges it found.
void PageProcessor::Process(ByteView file_bytes, std::string_view file_name, ProcessedPage& out) {
  Impl& m = *m_impl;
  out.title.clear();
  out.words.clear();
  out.word_counts.clear();
  out.indexed = IsIndexedPage(file_name);
  const std::string_view page = TextBeforeNul(as_text(file_bytes));

  // Every line ends the way the file's first line does, so a file keeps its own line ends and a
  // file that mixes them gets one kind; a file of one line gets CR LF.
  const std::string_view line_end = FirstLineEnd(page, format::kLineEnd);
  m.scratch.clear();
  m.scratch.reserve(page.size() + page.size() / 16);
  if (out.indexed) {
    m.parser.Execute(page);
    out.title = m.parser.Title();
    // The parser's words are views into its own buffer, overwritten by the next page, so they are
    // copied into strings that `out` owns.
    out.words.assign(m.parser.Words().begin(), m.parser.Words().end());
    out.word_counts = m.parser.WordCounts();
    m.optimizer.LineEnd = line_end;
    // Kept ranges are byte offsets, so the optimizer must get the very same `page` view that the
    // parser read.
    m.optimizer.Execute(page, m.parser.Kept(), m.scratch);
  } else {
    // Scripts only have their line ends normalised.
    ForEachLine(page, [&m, line_end](std::string_view line) {
      m.scratch.append(line);
      m.scratch.append(line_end);
      return true;
    });
  }
  ByteView text = as_bytes(m.scratch);
  out.text.assign(text.begin(), text.end());
}

struct SearchIndexBuilder::Impl {
  // Pages in the order added: title and entry number; the page number is the position.
  std::vector<std::string> titles;
  std::vector<int> entries;
  // Distinct words of the book by first appearance, with the number of pages holding each. Words
  // are the same word exactly when their bytes are equal: they are already case-folded.
  std::unordered_map<std::string, uint32_t, TransparentHash, std::equal_to<>> word_ids;
  // Indexed by word id; each pointer leads to a key inside word_ids. Rehashing an unordered_map
  // does not move its elements and no word is erased, so the pointers stay valid as the map grows.
  std::vector<const std::string*> words;
  std::vector<uint32_t> page_counts;
  // The word ids of every page, pages one after another, and how often each stands in its page.
  std::vector<uint32_t> page_word_ids;
  std::vector<uint32_t> page_word_counts;
  // Page p owns the ids from page_word_begin[p] up to page_word_begin[p + 1]. The leading 0 makes
  // this hold for the first page, and leaves one more entry than there are pages.
  std::vector<size_t> page_word_begin{0};
  size_t unindexed = 0;

  PageProcessor page;
  ProcessedPage processed;
  Bytes file;
};

SearchIndexBuilder::SearchIndexBuilder() : m_impl(std::make_unique<Impl>()) {}
SearchIndexBuilder::~SearchIndexBuilder() = default;

Status SearchIndexBuilder::AddPage(const std::string& path, int entry_number, Bytes& out) {
  Impl& m = *m_impl;
  auto file = base::ReadWholeFile(path);
  if (!file) return file.error();
  m.file = std::move(*file);

  m.page.Process(m.file, path, m.processed);
  out = m.processed.text;
  if (m.processed.indexed) AddProcessed(entry_number, m.processed);
  return {};
}

// The title is moved out of `page`, while a word is copied only when it is new to the book.
void SearchIndexBuilder::AddProcessed(int entry_number, ProcessedPage& page) {
  Impl& m = *m_impl;
  if (!page.indexed) return;
  // Tested before anything is stored, so a page left out adds no words and uses up no page number.
  // SaveIndex relies on these limits when it narrows both numbers to 16 bits.
  if (entry_number < 0 || entry_number > format::kMaxIndexedEntry ||
      m.titles.size() >= static_cast<size_t>(format::kMaxIndexedPages)) {
    ++m.unindexed;
    return;
  }
  for (size_t i = 0; i < page.words.size(); ++i) {
    const std::string& word = page.words[i];
    auto found = m.word_ids.find(std::string_view(word));
    uint32_t id;
    if (found == m.word_ids.end()) {
      id = static_cast<uint32_t>(m.words.size());
      auto inserted = m.word_ids.emplace(word, id).first;
      m.words.push_back(&inserted->first);
      m.page_counts.push_back(0);
    } else {
      id = found->second;
    }
    // Counts pages, not occurrences: this relies on page.words holding each word once. The sum
    // over all words then equals the size of page_word_ids, which SaveIndex uses as the number of
    // postings.
    ++m.page_counts[id];
    m.page_word_ids.push_back(id);
    // A word without a count is taken to stand once in the page.
    m.page_word_counts.push_back(i < page.word_counts.size() ? page.word_counts[i] : 1);
  }
  m.page_word_begin.push_back(m.page_word_ids.size());
  m.titles.push_back(std::move(page.title));
  m.entries.push_back(entry_number);
}

size_t SearchIndexBuilder::PageCount() const { return m_impl->titles.size(); }
size_t SearchIndexBuilder::WordCount() const { return m_impl->words.size(); }
size_t SearchIndexBuilder::UnindexedPages() const { return m_impl->unindexed; }

// Writes header, titles, entry numbers, words, posting starts and postings in that order, noting
// each offset as `out` grows. The gathered data is only read, so it stays in place afterwards.
void SearchIndexBuilder::SaveIndex(Bytes& out, Bytes* posting_counts) {
  const Impl& m = *m_impl;
  archive::BlockEncoder encoder(kIndexListLevel);
  out.clear();
  out.resize(format::kIndexHeaderSize);
  std::memcpy(out.data(), format::kIndexMagic.data(), format::kIndexMagic.size());
  store_le<uint32_t>(out.data() + format::kIndexVersionAt, format::kIndexVersion);
  store_le<uint32_t>(out.data() + format::kIndexTitlesOffsetAt, static_cast<uint32_t>(format::kIndexHeaderSize));

  std::string text;
  for (const std::string& title : m.titles) {
    text.append(title);
    text.append(format::kLineEnd);
  }
  encoder.WriteBlock(as_bytes(text), out);

  uint32_t page_files_offset = static_cast<uint32_t>(out.size());
  for (int entry : m.entries) append_le<int16_t>(out, static_cast<int16_t>(entry));

  // Words in ascending byte order; rank[id] is the word's position in the words block.
  std::vector<uint32_t> order(m.words.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&m](uint32_t a, uint32_t b) { return *m.words[a] < *m.words[b]; });
  std::vector<uint32_t> rank(m.words.size());
  text.clear();
  for (uint32_t r = 0; r < order.size(); ++r) {
    // The inverse of `order`: if order is {2, 0, 1}, word id 2 gets rank 0, id 0 rank 1 and id 1
    // rank 2.
    rank[order[r]] = r;
    text.append(*m.words[order[r]]);
    text.append(format::kLineEnd);
  }
  uint32_t words_offset = static_cast<uint32_t>(out.size());
  encoder.WriteBlock(as_bytes(text), out);

  uint32_t starts_offset = static_cast<uint32_t>(out.size());
  // The next free posting slot of each word, by rank. Page counts of 2, 1 and 3 give starts 0, 2
  // and 3.
  std::vector<uint32_t> next(order.size());
  uint32_t total = 0;
  for (uint32_t r = 0; r < order.size(); ++r) {
    next[r] = total;
    append_le<int32_t>(out, static_cast<int32_t>(total));
    total += m.page_counts[order[r]];
  }
  // One start beyond the last word, so that each word's postings end where the next start lies,
  // the last word's included.
  append_le<int32_t>(out, static_cast<int32_t>(total));

  uint32_t postings_offset = static_cast<uint32_t>(out.size());
  out.resize(out.size() + 2 * size_t{total});
  // Taken only after the last resize of `out`, since growing it could move the bytes and leave
  // this pointer dangling.
  std::byte* postings = out.data() + postings_offset;
  std::byte* counts = nullptr;
  if (posting_counts) {
    posting_counts->assign(format::kPostingCountsHeaderSize + size_t{total}, std::byte{0});
    std::memcpy(posting_counts->data(), format::kPostingCountsMagic.data(), format::kPostingCountsMagic.size());
    store_le<uint32_t>(posting_counts->data() + format::kPostingCountsTotalAt, total);
    // One byte per posting, in the same slot order as the page numbers.
    counts = posting_counts->data() + format::kPostingCountsHeaderSize;
  }
  // Pages are visited in ascending order and each word's slots fill from its start, so every
  // word's postings come out sorted by page number. Without pages page_word_begin holds a single
  // entry and the loop does not run.
  for (size_t page = 0; page + 1 < m.page_word_begin.size(); ++page) {
    for (size_t i = m.page_word_begin[page]; i < m.page_word_begin[page + 1]; ++i) {
      uint32_t slot = next[rank[m.page_word_ids[i]]]++;
      store_le<int16_t>(postings + 2 * size_t{slot}, static_cast<int16_t>(page));
      if (counts) counts[slot] = static_cast<std::byte>(StoredPostingCount(m.page_word_counts[i]));
    }
  }

  // These offsets were unknown when the header was begun, so they are filled in last.
  store_le<uint32_t>(out.data() + format::kIndexPageFilesOffsetAt, page_files_offset);
  store_le<uint32_t>(out.data() + format::kIndexWordsOffsetAt, words_offset);
  store_le<uint32_t>(out.data() + format::kIndexPostingStartsOffsetAt, starts_offset);
  store_le<uint32_t>(out.data() + format::kIndexPostingsOffsetAt, postings_offset);
}

}  // namespace quillet::html
