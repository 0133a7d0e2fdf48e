// THTMParser reads title, visible text and words of a page; THTMOptimizer compacts its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::html {

// `text` without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text);
// Appends `text` to `out` with every run of spaces and tabs replaced by the run's first byte.
void AppendCollapsedBlanks(std::string_view text, std::string& out);
std::string CollapseBlanks(std::string_view text);

// A character-level reader of HTML that knows only the br, title and script tags and the entities
// quot, apos, gt, lt, amp, copy and nbsp. It builds no tree and never fails: an unclosed tag is
// still ended at the end of the page, an unclosed title or script swallows the rest, and an
// unknown entity vanishes. Inside a script only a closing script tag (any letter case) ends it. Reuse one instance for many pages; each Execute starts afresh.
class THTMParser {
 public:
  // Parses the lines of one page (line breaks already removed) and fills Title, Text and Words.
  void Execute(std::span<const std::string_view> source);

  // The title with CR, LF and TAB made blanks, trimmed and with runs of blanks collapsed.
  const std::string& Title() const { return m_title; }
  // The visible text outside title and script, lines joined with CR LF.
  const std::string& Text() const { return m_text; }
  // The distinct words of Text, case-folded (FoldWordCase), at least 2 bytes long, in ascending
  // byte order. The views stay valid until the next Execute.
  const std::vector<std::string_view>& Words() const { return m_words; }

 private:
  void EndTag(bool at_end);
  void ResolveEntity();
  void CollectWords();
  std::string* PendingTarget();

  std::string m_title;
  std::string m_text;
  std::string m_folded;
  std::vector<std::string_view> m_words;
  std::vector<uint32_t> m_slots;  // open-addressing set over m_words, reused between pages

  bool m_in_tag = false;
  bool m_in_entity = false;
  bool m_in_title = false;
  bool m_in_script = false;
  // Only the start of a tag and of an entity name decide anything, so only that much is kept.
  static constexpr size_t kKeep = 8;
  char m_tag[kKeep] = {};
  size_t m_tag_length = 0;
  char m_entity[kKeep] = {};
  size_t m_entity_length = 0;
  // True while text has been added since the last tag opened (the text run not yet assigned).
  bool m_pending = false;
};

// Compacts the lines of a page: trims blanks, collapses runs of blanks, drops empty lines.
// Line breaks are never joined or added.
class THTMOptimizer {
 public:
  bool TrimLines = true;
  bool CollapseBlanks = true;
  bool DeleteEmptyLines = true;

  // Appends each kept line of `target`, rewritten, followed by CR LF to `out`.
  void Execute(std::span<const std::string_view> target, std::string& out) const;
};

}  // namespace quillet::html
