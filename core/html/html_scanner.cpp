// The page tokenizer: markup states of HTML's tokenizer that decide where text lies.
#include "core/html/html_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "core/base/ascii.h"

namespace quillet::html {
namespace {

using namespace element;

struct ElementEntry {
  std::string_view name;
  uint16_t flags;
};

// Elements a browser lays out as blocks, list items, table parts or options (they separate
// words), those whose text no reader sees, and those whose content is raw text or kept as written.
// Sorted by name.
constexpr ElementEntry kElements[] = {
    {"address", kBlock},
    {"article", kBlock},
    {"aside", kBlock},
    {"blockquote", kBlock},
    {"body", kBlock},
    {"br", kBlock},
    {"caption", kBlock},
    {"center", kBlock},
    {"col", kBlock},
    {"colgroup", kBlock},
    {"dd", kBlock},
    {"details", kBlock},
    {"dialog", kBlock},
    {"dir", kBlock},
    {"div", kBlock},
    {"dl", kBlock},
    {"dt", kBlock},
    {"fieldset", kBlock},
    {"figcaption", kBlock},
    {"figure", kBlock},
    {"footer", kBlock},
    {"form", kBlock},
    {"frame", kBlock},
    {"frameset", kBlock},
    {"h1", kBlock},
    {"h2", kBlock},
    {"h3", kBlock},
    {"h4", kBlock},
    {"h5", kBlock},
    {"h6", kBlock},
    {"head", kBlock},
    {"header", kBlock},
    {"hgroup", kBlock},
    {"hr", kBlock},
    {"html", kBlock},
    {"iframe", kHidden | kRawText},
    {"legend", kBlock},
    {"li", kBlock},
    {"listing", kBlock | kKeepsLines | kNests},
    {"main", kBlock},
    {"menu", kBlock},
    {"nav", kBlock},
    {"noembed", kHidden | kRawText},
    {"noframes", kHidden | kRawText},
    {"noscript", kHidden | kRawText},
    {"ol", kBlock},
    {"optgroup", kBlock},
    {"option", kBlock},
    {"p", kBlock},
    {"plaintext", kBlock | kKeepsLines | kRawText | kToTheEnd},
    {"pre", kBlock | kKeepsLines | kNests},
    {"script", kHidden | kKeepsLines | kRawText},
    {"search", kBlock},
    {"section", kBlock},
    {"select", kBlock},
    {"style", kHidden | kKeepsLines | kRawText},
    {"summary", kBlock},
    {"table", kBlock},
    {"tbody", kBlock},
    {"td", kBlock},
    {"template", kTemplate},
    {"textarea", kBlock | kKeepsLines | kRawText | kReferences},
    {"tfoot", kBlock},
    {"th", kBlock},
    {"thead", kBlock},
    {"title", kTitle | kRawText | kReferences},
    {"tr", kBlock},
    {"ul", kBlock},
    {"xmp", kBlock | kKeepsLines | kRawText},
};

constexpr bool ElementsSorted() {
  for (size_t i = 1; i < std::size(kElements); ++i)
    if (!(kElements[i - 1].name < kElements[i].name)) return false;
  return true;
}
static_assert(ElementsSorted());

constexpr size_t kLongestElementName = 10;

// White space as HTML's tokenizer sees it (CR counts: the input stream turns it into LF).
constexpr std::array<bool, 256> kSpace = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {' ', '\t', '\n', '\r', '\f'}) table[c] = true;
  return table;
}();
bool IsSpace(char c) { return kSpace[static_cast<unsigned char>(c)]; }
bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const char* Find(const char* p, const char* end, char c) {
  const void* hit = std::memchr(p, c, static_cast<size_t>(end - p));
  return hit != nullptr ? static_cast<const char*>(hit) : end;
}

struct Tag {
  uint16_t flags = 0;
  const char* name = nullptr;  // as written
  size_t name_length = 0;
  const char* end = nullptr;  // behind its ">"; nullptr when the page ends inside the tag
};

// Reads a tag from its name (p is behind "<" or "</") to its ">": the name, then attributes whose
// quoted values may hold ">".
Tag ReadTag(const char* p, const char* end) {
  Tag tag;
  tag.name = p;
  while (p < end && !IsSpace(*p) && *p != '/' && *p != '>') ++p;
  tag.name_length = static_cast<size_t>(p - tag.name);
  if (tag.name_length <= kLongestElementName) {
    char folded[kLongestElementName];
    for (size_t i = 0; i < tag.name_length; ++i) folded[i] = ascii_lower(tag.name[i]);
    tag.flags = ElementFlags(std::string_view(folded, tag.name_length));
  }
  for (;;) {
    while (p < end && (IsSpace(*p) || *p == '/')) ++p;
    if (p == end) return tag;
    if (*p == '>') {
      tag.end = p + 1;
      return tag;
    }
    // An attribute name: its first character may be anything, even "=".
    ++p;
    while (p < end && !IsSpace(*p) && *p != '/' && *p != '>' && *p != '=') ++p;
    while (p < end && IsSpace(*p)) ++p;
    if (p == end || *p != '=') continue;
    ++p;
    while (p < end && IsSpace(*p)) ++p;
    if (p == end) return tag;
    if (*p == '"' || *p == '\'') {
      p = Find(p + 1, end, *p);
      if (p == end) return tag;
      ++p;
    } else {
      while (p < end && !IsSpace(*p) && *p != '>') ++p;
    }
  }
}

// The "<" of the end tag that closes a raw-text element of this name: "</" and the name in any
// letter case, followed by white space, "/" or ">"; `end` when there is none.
const char* FindRawTextEnd(const char* p, const char* end, const char* name, size_t name_length) {
  for (;;) {
    p = Find(p, end, '<');
    if (static_cast<size_t>(end - p) < name_length + 3) return end;
    if (p[1] == '/') {
      size_t i = 0;
      while (i < name_length && ascii_lower(p[2 + i]) == ascii_lower(name[i])) ++i;
      const char after = p[2 + name_length];
      if (i == name_length && (IsSpace(after) || after == '/' || after == '>')) return p;
    }
    ++p;
  }
}

// Behind a comment that starts at p ("<!--"): at "-->" or "--!>"; "<!-->" and "<!--->" are
// empty comments. An unclosed comment runs to the end.
const char* SkipComment(const char* p, const char* end) {
  p += 4;
  if (p < end && *p == '>') return p + 1;
  if (end - p >= 2 && p[0] == '-' && p[1] == '>') return p + 2;
  for (;;) {
    p = Find(p, end, '-');
    if (end - p < 3) return end;
    if (p[1] == '-') {
      if (p[2] == '>') return p + 3;
      if (p[2] == '!' && end - p >= 4 && p[3] == '>') return p + 4;
    }
    ++p;
  }
}

// Behind the next ">" (a doctype, processing instruction or other bogus comment).
const char* SkipToGreaterThan(const char* p, const char* end) {
  p = Find(p, end, '>');
  return p == end ? end : p + 1;
}

class Scanner {
 public:
  Scanner(std::string_view page, ScanHandler& handler)
      : m_begin(page.data()), m_end(page.data() + page.size()), m_handler(handler) {}

  void Run() {
    const char* p = m_begin;
    const char* text = p;  // start of the text run not yet reported
    while (p < m_end) {
      const char* lt = Find(p, m_end, '<');
      if (lt == m_end) break;
      const char next = lt + 1 < m_end ? lt[1] : '\0';
      const char* after;
      if (IsAsciiAlpha(next)) {
        Text(text, lt);
        after = StartTag(lt);
      } else if (next == '/' && lt + 2 < m_end && IsAsciiAlpha(lt[2])) {
        Text(text, lt);
        after = EndTag(lt);
      } else if (next == '/' || next == '!' || next == '?') {
        Text(text, lt);
        if (next == '!' && m_end - lt >= 4 && lt[2] == '-' && lt[3] == '-') after = SkipComment(lt, m_end);
        else
          after = SkipToGreaterThan(lt + 2, m_end);
      } else {
        p = lt + 1;  // a "<" that starts no markup is text
        continue;
      }
      p = text = after;
    }
    Text(text, m_end);
    if (m_nesting > 0) m_handler.OnKept(Offset(m_kept_begin), Offset(m_end));
  }

 private:
  size_t Offset(const char* p) const { return static_cast<size_t>(p - m_begin); }

  void Text(const char* begin, const char* end) {
    if (end > begin) m_handler.OnText(std::string_view(begin, static_cast<size_t>(end - begin)), 0, m_nesting > 0);
  }

  const char* StartTag(const char* lt) {
    Tag tag = ReadTag(lt + 1, m_end);
    if (tag.end == nullptr) return m_end;
    if (tag.flags != 0) m_handler.OnTag(tag.flags, false);
    if (tag.flags & kNests) {
      if (m_nesting++ == 0) m_kept_begin = tag.end;
      return tag.end;
    }
    if (!(tag.flags & kRawText)) return tag.end;

    const char* close = (tag.flags & kToTheEnd) ? m_end : FindRawTextEnd(tag.end, m_end, tag.name, tag.name_length);
    const bool kept = m_nesting > 0 || (tag.flags & kKeepsLines);
    if ((tag.flags & kKeepsLines) && m_nesting == 0) m_handler.OnKept(Offset(tag.end), Offset(close));
    if (close > tag.end)
      m_handler.OnText(std::string_view(tag.end, static_cast<size_t>(close - tag.end)), tag.flags, kept);
    if (close == m_end) return m_end;
    Tag end_tag = ReadTag(close + 2, m_end);
    if (end_tag.end == nullptr) return m_end;
    m_handler.OnTag(tag.flags, true);
    return end_tag.end;
  }

  const char* EndTag(const char* lt) {
    Tag tag = ReadTag(lt + 2, m_end);
    if (tag.end == nullptr) return m_end;
    if ((tag.flags & kNests) && m_nesting > 0 && --m_nesting == 0) m_handler.OnKept(Offset(m_kept_begin), Offset(lt));
    if (tag.flags != 0) m_handler.OnTag(tag.flags, true);
    return tag.end;
  }

  const char* m_begin;
  const char* m_end;
  ScanHandler& m_handler;
  // Open pre and listing elements, and where the outermost one's content began.
  size_t m_nesting = 0;
  const char* m_kept_begin = nullptr;
};

}  // namespace

uint16_t ElementFlags(std::string_view folded_name) {
  auto it = std::lower_bound(std::begin(kElements), std::end(kElements), folded_name,
                             [](const ElementEntry& entry, std::string_view key) { return entry.name < key; });
  return it != std::end(kElements) && it->name == folded_name ? it->flags : 0;
}

void ScanHtml(std::string_view page, ScanHandler& handler) { Scanner(page, handler).Run(); }

}  // namespace quillet::html
