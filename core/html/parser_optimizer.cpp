// Parser and optimizer for page text.
#include "core/html/parser_optimizer.h"

#include <algorithm>
#include <cstring>

#include "core/base/lines.h"
#include "core/html/char_refs.h"
#include "core/html/html_scanner.h"
#include "core/html/str_sep_str.h"

namespace quillet::html {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

uint64_t HashWord(std::string_view word) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h ^ (h >> 29);
}

// Records only where a page keeps its lines.
class KeptCollector final : public ScanHandler {
 public:
  explicit KeptCollector(KeptRanges& kept) : m_kept(kept) {}
  void OnText(std::string_view, uint16_t, bool) override {}
  void OnTag(uint16_t, bool) override {}
  void OnKept(size_t begin, size_t end) override { m_kept.emplace_back(begin, end); }

 private:
  KeptRanges& m_kept;
};

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

void AppendCollapsedBlanks(std::string_view text, std::string& out) {
  size_t at = out.size();
  out.resize(at + text.size());
  char* w = out.data() + at;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    char c = *p++;
    *w++ = c;
    if (IsBlank(c)) {
      while (p < end && IsBlank(*p)) ++p;
    }
  }
  out.resize(static_cast<size_t>(w - out.data()));
}

std::string CollapseBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendCollapsedBlanks(text, out);
  return out;
}

// Builds the title and the text a reader sees from the scanner's text runs and tags.
class HtmlParser::Gatherer final : public ScanHandler {
 public:
  explicit Gatherer(HtmlParser& parser) : m_parser(parser) {}

  void OnText(std::string_view text, uint16_t raw_element, bool kept) override {
    if (raw_element & element::kTitle) {
      // document.title is the first title element's text.
      if (m_titles == 1) AppendCollapsed(Decoded(text), m_parser.m_title, m_title_pending);
      return;
    }
    if ((raw_element & element::kHidden) || m_templates > 0) return;
    const bool references = raw_element == 0 || (raw_element & element::kReferences);
    if (references) text = Decoded(text);
    if (kept) AppendKept(text);
    else
      AppendCollapsed(text, m_parser.m_text, m_pending);
  }

  void OnTag(uint16_t flags, bool end) override {
    if (flags & element::kBlock) m_pending = Pending::Break;
    if ((flags & element::kTitle) && !end) ++m_titles;
    if (flags & element::kTemplate) {
      if (!end) ++m_templates;
      else if (m_templates > 0)
        --m_templates;
    }
  }

  void OnKept(size_t begin, size_t end) override { m_parser.m_kept.emplace_back(begin, end); }

 private:
  enum class Pending { None, Space, Break };

  std::string_view Decoded(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return text;
    m_parser.m_decoded.clear();
    AppendDecoded(text, m_parser.m_decoded);
    return m_parser.m_decoded;
  }

  // Writes the blank or line break owed before more text; none at the start.
  static void Settle(std::string& out, Pending& pending) {
    if (pending == Pending::None) return;
    if (!out.empty()) {
      const char last = out.back();
      if (pending == Pending::Break) {
        if (last != '\n') out.append("\r\n");
      } else if (last != ' ' && last != '\n') {
        out.push_back(' ');
      }
    }
    pending = Pending::None;
  }

  // White space (a non-breaking space too) collapses into one blank owed to the next word.
  static void AppendCollapsed(std::string_view text, std::string& out, Pending& pending) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      size_t blank;
      while (p < end && (blank = BlankLength(p, end)) > 0) {
        p += blank;
        if (pending == Pending::None) pending = Pending::Space;
      }
      if (p == end) return;
      const char* word = p;
      while (p < end && BlankLength(p, end) == 0) ++p;
      Settle(out, pending);
      out.append(word, static_cast<size_t>(p - word));
    }
  }

  // As written, with line ends as CR LF and non-breaking spaces as blanks.
  void AppendKept(std::string_view text) {
    std::string& out = m_parser.m_text;
    Settle(out, m_pending);
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      const char c = *p;
      if (c == '\r' || c == '\n') {
        out.append("\r\n");
        p += (c == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
      } else if (IsNbsp(p, end)) {
        out.push_back(' ');
        p += 2;
      } else {
        out.push_back(c);
        ++p;
      }
    }
  }

  static bool IsNbsp(const char* p, const char* end) {
    return static_cast<unsigned char>(*p) == 0xC2 && p + 1 < end && static_cast<unsigned char>(p[1]) == 0xA0;
  }
  // Bytes of the white space character at p (HTML's five, or U+00A0 in UTF-8); 0 for others.
  static size_t BlankLength(const char* p, const char* end) {
    const char c = *p;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') return 1;
    return IsNbsp(p, end) ? 2 : 0;
  }

  HtmlParser& m_parser;
  Pending m_pending = Pending::None;
  Pending m_title_pending = Pending::None;
  int m_titles = 0;
  int m_templates = 0;
};

void HtmlParser::Execute(std::string_view page) {
  ExecuteTextOnly(page);
  CollectWords();
}

void HtmlParser::ExecuteTextOnly(std::string_view page) {
  m_title.clear();
  m_text.clear();
  m_words.clear();
  m_counts.clear();
  m_kept.clear();
  Gatherer gatherer(*this);
  ScanHtml(TextBeforeNul(page), gatherer);
}

// Cuts the case-folded text into words, keeps each distinct word of two or more bytes once with the
// number of times it stands in the text, and sorts them by byte value. Folded words hold no A to Z
// and no byte between 'Z' and 'a' (those are all separators), so this order equals the
// case-insensitive order for ASCII; other letters are folded by Unicode simple case folding and
// ordered by their UTF-8 bytes.
void HtmlParser::CollectWords() {
  FoldWordCase(m_text, m_folded);

  size_t capacity = 4096;
  m_slots.assign(capacity, 0);  // 0 = empty, else index + 1 into m_words
  size_t mask = capacity - 1;
  size_t used = 0;
  std::vector<std::string_view> words;
  std::vector<uint32_t> counts;

  ForEachWord(m_folded, [&](std::string_view word) {
    if (word.size() < 2) return;
    size_t slot = HashWord(word) & mask;
    while (m_slots[slot] != 0) {
      if (words[m_slots[slot] - 1] == word) {
        ++counts[m_slots[slot] - 1];
        return;
      }
      slot = (slot + 1) & mask;
    }
    words.push_back(word);
    counts.push_back(1);
    m_slots[slot] = static_cast<uint32_t>(words.size());
    if (++used * 2 > capacity) {
      capacity <<= 1;
      mask = capacity - 1;
      m_slots.assign(capacity, 0);
      for (size_t i = 0; i < words.size(); ++i) {
        size_t s = HashWord(words[i]) & mask;
        while (m_slots[s] != 0) s = (s + 1) & mask;
        m_slots[s] = static_cast<uint32_t>(i + 1);
      }
    }
  });
  std::vector<uint32_t> order(words.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&words](uint32_t a, uint32_t b) { return words[a] < words[b]; });
  m_words.clear();
  m_counts.clear();
  for (uint32_t i : order) {
    m_words.push_back(words[i]);
    m_counts.push_back(counts[i]);
  }
}

void HtmlOptimizer::Execute(std::string_view page, std::string& out) const {
  KeptRanges kept;
  KeptCollector collector(kept);
  page = TextBeforeNul(page);
  ScanHtml(page, collector);
  Execute(page, kept, out);
}

void HtmlOptimizer::Execute(std::string_view page, const KeptRanges& kept, std::string& out) const {
  page = TextBeforeNul(page);
  size_t next = 0;  // the first kept range that ends after the current line starts
  ForEachLine(page, [&](std::string_view line) {
    const size_t begin = static_cast<size_t>(line.data() - page.data());
    const size_t end = begin + line.size();
    while (next < kept.size() && kept[next].second <= begin) ++next;
    const size_t at = out.size();
    size_t pos = begin;
    size_t range = next;
    while (pos < end) {
      if (range < kept.size() && kept[range].first <= pos) {
        const size_t stop = std::min(end, kept[range].second);
        out.append(page.substr(pos, stop - pos));
        pos = stop;
        if (kept[range].second <= end) ++range;
        continue;
      }
      const size_t stop = range < kept.size() ? std::min(end, kept[range].first) : end;
      std::string_view part = page.substr(pos, stop - pos);
      if (TrimLines) {
        if (pos == begin) part = part.substr(std::min(part.size(), part.find_first_not_of(" \t")));
        if (stop == end) part = TrimBlanks(part);
      }
      if (CollapseBlanks) AppendCollapsedBlanks(part, out);
      else
        out.append(part);
      pos = stop;
    }
    // A line break inside kept content is part of it, even on an empty line.
    while (range < kept.size() && kept[range].second <= end) ++range;
    const bool break_kept = range < kept.size() && kept[range].first <= end && end < page.size();
    if (DeleteEmptyLines && out.size() == at && !break_kept) return true;
    out.append(LineEnd);
    return true;
  });
}

}  // namespace quillet::html
