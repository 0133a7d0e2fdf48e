// Parser and optimizer for page text.
#include "core/html/parser_optimizer.h"

#include <algorithm>
#include <cstring>

#include "core/base/ascii.h"
#include "core/html/str_sep_str.h"

namespace quillet::html {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsEntityChar(char c) {
  return c == '#' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool StartsWith(const char* kept, size_t length, std::string_view prefix) {
  return length >= prefix.size() && std::memcmp(kept, prefix.data(), prefix.size()) == 0;
}

bool Equals(const char* kept, size_t length, std::string_view name) {
  return length == name.size() && std::memcmp(kept, name.data(), name.size()) == 0;
}

uint64_t HashWord(std::string_view word) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h ^ (h >> 29);
}

// The "<" of the first closing script tag in [p, end): "</script" in any letter case, followed
// by a blank, "/", ">" or the end of the line; `end` when there is none.
const char* FindScriptEnd(const char* p, const char* end) {
  constexpr std::string_view kClose = "</script";
  while (p < end) {
    const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
    if (lt == nullptr) return end;
    const size_t left = static_cast<size_t>(end - lt);
    bool match = left >= kClose.size();
    for (size_t i = 0; match && i < kClose.size(); ++i) match = ascii_lower(lt[i]) == kClose[i];
    if (match) {
      const char* after = lt + kClose.size();
      if (after == end || *after == ' ' || *after == '\t' || *after == '\f' || *after == '/' || *after == '>') return lt;
    }
    p = lt + 1;
  }
  return end;
}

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

// The text run goes to the title inside a title, is dropped inside a script, else is visible
// text. The state can only change when a tag ends, and a tag only starts after the run has been
// assigned, so text is appended straight to its destination.
std::string* THTMParser::PendingTarget() {
  if (m_in_title) return &m_title;
  if (!m_in_script) return &m_text;
  return nullptr;
}

void THTMParser::EndTag(bool at_end) {
  const char* t = m_tag;
  size_t n = m_tag_length;
  if (StartsWith(t, n, "br")) {
    // A br left open at the end of the page adds to a run that is never assigned.
    if (!at_end) {
      if (std::string* target = PendingTarget()) target->append("\r\n");
      m_pending = true;
    }
  } else if (StartsWith(t, n, "title")) {
    m_in_title = true;
  } else if (StartsWith(t, n, "/title")) {
    m_in_title = false;
  } else if (StartsWith(t, n, "script")) {
    m_in_script = true;
  } else if (StartsWith(t, n, "/script")) {
    m_in_script = false;
  }
  m_tag_length = 0;
}

void THTMParser::ResolveEntity() {
  const char* e = m_entity;
  size_t n = m_entity_length;
  char value = 0;
  if (Equals(e, n, "quot")) value = '"';
  else if (Equals(e, n, "apos")) value = '\'';
  else if (Equals(e, n, "gt")) value = '>';
  else if (Equals(e, n, "lt")) value = '<';
  else if (Equals(e, n, "amp")) value = '&';
  else if (Equals(e, n, "copy")) value = 'c';
  else if (Equals(e, n, "nbsp")) value = ' ';
  if (value != 0) {
    if (std::string* target = PendingTarget()) target->push_back(value);
    m_pending = true;
  }
  m_entity_length = 0;
}

void THTMParser::Execute(std::span<const std::string_view> source) {
  m_title.clear();
  m_text.clear();
  m_words.clear();
  m_in_tag = m_in_entity = m_in_title = m_in_script = false;
  m_tag_length = m_entity_length = 0;
  m_pending = false;

  for (std::string_view line : source) {
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end) {
      if (m_in_script && !m_in_tag) {
        // Inside a script only its closing tag ends it, as in HTML: "<", ">" and "&" are script
        // text there ("i < n" is no tag).
        const char* close = FindScriptEnd(p, end);
        if (close > p) {
          if (std::string* target = PendingTarget()) target->append(p, static_cast<size_t>(close - p));
          m_pending = true;
        }
        p = close;
        if (p == end) break;
      }
      char c = *p;
      if (c == '<') {
        m_pending = false;  // the run is assigned
        m_in_tag = true;
        ++p;
      } else if (c == '>') {
        EndTag(false);
        m_in_tag = false;
        ++p;
      } else if (m_in_tag) {
        while (p < end && *p != '<' && *p != '>') {
          if (m_tag_length < kKeep) m_tag[m_tag_length] = ascii_lower(*p);
          ++m_tag_length;
          ++p;
        }
      } else if (c == '&') {
        m_in_entity = true;
        ++p;
      } else if (m_in_entity) {
        if (IsEntityChar(c)) {
          if (m_entity_length < kKeep) m_entity[m_entity_length] = ascii_lower(c);
          ++m_entity_length;
        } else {
          ResolveEntity();
          m_in_entity = false;
        }
        ++p;
      } else {
        const char* run = p;
        while (p < end && *p != '<' && *p != '>' && *p != '&') ++p;
        if (std::string* target = PendingTarget()) target->append(run, static_cast<size_t>(p - run));
        m_pending = true;
      }
    }
    if (!m_in_tag && m_pending) {
      if (std::string* target = PendingTarget()) target->append("\r\n");
    }
  }
  if (m_in_tag && m_tag_length > 0) EndTag(true);

  for (char& c : m_title) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  std::string_view trimmed = TrimBlanks(m_title);
  std::string cleaned;
  cleaned.reserve(trimmed.size());
  AppendCollapsedBlanks(trimmed, cleaned);
  m_title = std::move(cleaned);

  CollectWords();
}

// Cuts the case-folded text into words, keeps each distinct word of two or more bytes once and
// sorts them by byte value. Folded words hold no A to Z and no byte between 'Z' and 'a' (those are
// all separators), so this order equals the case-insensitive order for ASCII; other letters are
// folded by Unicode simple case folding and ordered by their UTF-8 bytes.
void THTMParser::CollectWords() {
  FoldWordCase(m_text, m_folded);

  size_t capacity = 4096;
  m_slots.assign(capacity, 0);  // 0 = empty, else index + 1 into m_words
  size_t mask = capacity - 1;
  size_t used = 0;

  ForEachWord(m_folded, [&](std::string_view word) {
    if (word.size() < 2) return;
    size_t slot = HashWord(word) & mask;
    while (m_slots[slot] != 0) {
      if (m_words[m_slots[slot] - 1] == word) return;
      slot = (slot + 1) & mask;
    }
    m_words.push_back(word);
    m_slots[slot] = static_cast<uint32_t>(m_words.size());
    if (++used * 2 > capacity) {
      capacity <<= 1;
      mask = capacity - 1;
      m_slots.assign(capacity, 0);
      for (size_t i = 0; i < m_words.size(); ++i) {
        size_t s = HashWord(m_words[i]) & mask;
        while (m_slots[s] != 0) s = (s + 1) & mask;
        m_slots[s] = static_cast<uint32_t>(i + 1);
      }
    }
  });
  std::sort(m_words.begin(), m_words.end());
}

void THTMOptimizer::Execute(std::span<const std::string_view> target, std::string& out) const {
  for (std::string_view line : target) {
    if (TrimLines) line = TrimBlanks(line);
    size_t at = out.size();
    if (CollapseBlanks) {
      AppendCollapsedBlanks(line, out);
    } else {
      out.append(line);
    }
    if (DeleteEmptyLines && out.size() == at) continue;
    out.append("\r\n");
  }
}

}  // namespace quillet::html
