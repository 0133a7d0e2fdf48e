// Character reference decoding over the generated table of named references.
#include "core/html/char_refs.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/base/ascii.h"
#include "core/text/utf8.h"

namespace quillet::html {
namespace {

struct NamedRef {
  std::string_view name;  // with its ";" when it has one
  std::string_view text;
};

// Sorted by name bytes.
constexpr NamedRef kNamedRefs[] = {
#include "core/html/named_refs.inc"
};

// The longest name of all, and the longest of those that also work without ";".
constexpr size_t kLongestName = [] {
  size_t longest = 0;
  for (const NamedRef& ref : kNamedRefs) longest = std::max(longest, ref.name.size());
  return longest;
}();
constexpr size_t kLongestLegacyName = [] {
  size_t longest = 0;
  for (const NamedRef& ref : kNamedRefs)
    if (ref.name.back() != ';') longest = std::max(longest, ref.name.size());
  return longest;
}();

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const NamedRef* FindNamed(std::string_view name) {
  auto it = std::lower_bound(std::begin(kNamedRefs), std::end(kNamedRefs), name,
                             [](const NamedRef& ref, std::string_view key) { return ref.name < key; });
  if (it == std::end(kNamedRefs) || it->name != name) return nullptr;
  return it;
}

// Code points 0x80 to 0x9F as windows-1252 reads them; 0 where it leaves the value as it is.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

size_t DecodeNumeric(std::string_view text, std::string& out) {
  // text starts with "&#".
  size_t i = 2;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const size_t first = i;
  char32_t value = 0;
  bool too_big = false;
  for (; i < text.size(); ++i) {
    int digit = hex ? hex_digit_value(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    if (value > 0x10FFFF) {
      too_big = true;
      value = 0x110000;  // stays above the limit however many digits follow
    }
  }
  if (i == first) return 0;  // "&#" or "&#x" without digits is text
  if (i < text.size() && text[i] == ';') ++i;
  if (too_big || value == 0) value = 0xFFFD;
  if (value >= 0x80 && value <= 0x9F && kWindows1252[value - 0x80] != 0) value = kWindows1252[value - 0x80];
  AppendUtf8(value, out);
  return i;
}

}  // namespace

void AppendUtf8(char32_t c, std::string& out) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  text::append_utf8(c, out);
}

size_t DecodeCharRef(std::string_view text, std::string& out, bool in_attribute) {
  if (text.size() < 2 || text[0] != '&') return 0;
  if (text[1] == '#') return DecodeNumeric(text, out);
  size_t run = 1;
  while (run < text.size() && run <= kLongestName && IsAsciiAlnum(text[run])) ++run;
  if (run == 1) return 0;
  // A name with its ";" is the longest match there can be.
  if (run < text.size() && text[run] == ';') {
    if (const NamedRef* ref = FindNamed(text.substr(1, run))) {
      out.append(ref->text);
      return run + 1;
    }
  }
  // Else the longest legacy name the run starts with.
  for (size_t length = std::min(run - 1, kLongestLegacyName); length >= 1; --length) {
    if (const NamedRef* ref = FindNamed(text.substr(1, length))) {
      const char next = length + 1 < text.size() ? text[length + 1] : '\0';
      if (in_attribute && (next == '=' || IsAsciiAlnum(next))) return 0;
      out.append(ref->text);
      return length + 1;
    }
  }
  return 0;
}

void AppendDecoded(std::string_view text, std::string& out, bool in_attribute) {
  while (!text.empty()) {
    const size_t amp = text.find('&');
    out.append(text.substr(0, amp));
    if (amp == std::string_view::npos) return;
    text.remove_prefix(amp);
    size_t used = DecodeCharRef(text, out, in_attribute);
    if (used == 0) {
      out.push_back('&');
      used = 1;
    }
    text.remove_prefix(used);
  }
}

}  // namespace quillet::html
