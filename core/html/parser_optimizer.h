// HtmlParser reads title, visible text and words of a page; HtmlOptimizer compacts its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::html {

// `text` without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text);
// Appends `text` to `out` with every run of spaces and tabs replaced by the run's first byte.
void AppendCollapsedBlanks(std::string_view text, std::string& out);
std::string CollapseBlanks(std::string_view text);

// Byte ranges [first, second) of a page that are the content of elements keeping their lines as
// written (pre, listing, textarea, xmp, plaintext, script, style), in page order, disjoint.
using KeptRanges = std::vector<std::pair<size_t, size_t>>;

// Reads a page as a browser tells markup from text (ScanHtml) and gathers what a reader sees.
// Never fails. Reuse one instance for many pages; each Execute starts afresh.
class HtmlParser {
 public:
  // Parses one page (its text up to the first NUL) and fills Title, Text, Words and Kept.
  void Execute(std::string_view page);
  // The same without cutting the text into words: Words and WordCounts stay empty (for readers
  // that want only the text, such as snippets).
  void ExecuteTextOnly(std::string_view page);

  // The text of the page's first title element, references decoded, white space collapsed to
  // single blanks and trimmed.
  const std::string& Title() const { return m_title; }
  // The text a reader sees, references decoded: without the title and the text of style,
  // script, template, noscript and the like. White space is collapsed to one blank, except inside
  // elements that keep their lines (there it stays, line ends as CR LF); elements a browser lays
  // out apart (blocks, list items, table cells, options, br) start a new line (CR LF), so their
  // words never run together. Non-breaking spaces are blanks.
  const std::string& Text() const { return m_text; }
  // The distinct words of Text, case-folded (FoldWordCase), at least 2 bytes long, in ascending
  // byte order. The views stay valid until the next Execute.
  const std::vector<std::string_view>& Words() const { return m_words; }
  // How often each word of Words stands in Text, in the same order.
  const std::vector<uint32_t>& WordCounts() const { return m_counts; }
  // Where the page keeps its lines as written.
  const KeptRanges& Kept() const { return m_kept; }

 private:
  class Gatherer;
  void CollectWords();

  std::string m_title;
  std::string m_text;
  std::string m_folded;
  std::string m_decoded;
  std::vector<std::string_view> m_words;
  std::vector<uint32_t> m_counts;
  std::vector<uint32_t> m_slots;  // open-addressing set over m_words, reused between pages
  KeptRanges m_kept;
};

// Compacts the lines of a page: trims blanks, collapses runs of blanks and drops empty lines, but
// leaves every byte of the content of pre, listing, textarea, xmp, plaintext, script and style
// elements as written, and every line break that lies inside such content.
// Lines are never joined or added; each kept line is written with LineEnd.
class HtmlOptimizer {
 public:
  bool TrimLines = true;
  bool CollapseBlanks = true;
  bool DeleteEmptyLines = true;
  std::string_view LineEnd = "\r\n";

  // Appends the compacted lines of `page` (its text up to the first NUL) to `out`.
  void Execute(std::string_view page, std::string& out) const;
  // The same with the page's kept ranges already known (HtmlParser::Kept of the same page).
  void Execute(std::string_view page, const KeptRanges& kept, std::string& out) const;
};

}  // namespace quillet::html
