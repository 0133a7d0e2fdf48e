// A tokenizer for pages that tells markup from text by the browser's rules: tags whose quoted
// attributes may hold ">", comments, elements whose content is raw text, and the elements whose
// lines are shown as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillet::html {

// What an element means to the text of a page and to its compaction.
namespace element {
inline constexpr uint16_t kBlock = 1;        // laid out apart from its neighbours: it separates words
inline constexpr uint16_t kHidden = 2;       // its text is never shown (style, script, template, ...)
inline constexpr uint16_t kKeepsLines = 4;   // its content keeps its blanks and lines (pre, script, ...)
inline constexpr uint16_t kRawText = 8;      // its content is text up to its own end tag
inline constexpr uint16_t kReferences = 16;  // raw text in which character references count
inline constexpr uint16_t kToTheEnd = 32;    // plaintext: the rest of the page is its text
inline constexpr uint16_t kTitle = 64;
inline constexpr uint16_t kTemplate = 128;
inline constexpr uint16_t kNests = 256;  // pre and listing: ordinary markup inside, kept as written
}  // namespace element

// The flags of the element with this tag name (A to Z folded); 0 for elements that mean nothing
// special (inline ones such as b, span or a) and for unknown names.
uint16_t ElementFlags(std::string_view folded_name);

class ScanHandler {
 public:
  virtual ~ScanHandler() = default;
  // A run of text between markup, as written (references not decoded). `raw_element` holds the
  // flags of the raw-text element it is the content of (script, style, title, textarea, ...) and
  // is 0 in ordinary content; `kept` is true inside an element that keeps its lines.
  virtual void OnText(std::string_view text, uint16_t raw_element, bool kept) = 0;
  // A start or end tag of an element with flags (ElementFlags); tags of other elements are not
  // reported.
  virtual void OnTag(uint16_t flags, bool end) = 0;
  // [begin, end) of the page is the content of an element that keeps its lines: outermost ones
  // only, in page order, never overlapping. An element left open keeps the rest of the page.
  virtual void OnKept(size_t begin, size_t end) = 0;
};

// Reads the page from start to end, calling the handler in page order. Never fails: a tag cut off
// by the end of the page is dropped, an unclosed comment or raw-text element runs to the end.
void ScanHtml(std::string_view page, ScanHandler& handler);

}  // namespace quillet::html
