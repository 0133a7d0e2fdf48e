// Separator tests and word splitting.
#include "core/html/str_sep_str.h"

#include <algorithm>
#include <iterator>

#include "core/base/ascii.h"
#include "core/text/case_fold.h"
#include "core/text/utf8.h"

namespace quillet::html {

namespace {

#include "core/html/word_separators.inc"

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

bool IsSeparatorCodePoint(char32_t c) {
  if (c < 0x80) return detail::kByteClass[c] == 1;
  const auto* end = std::end(kWideSeparatorRanges);
  const auto* after = std::upper_bound(std::begin(kWideSeparatorRanges), end, c,
                                       [](char32_t value, const char32_t(&range)[2]) { return value < range[0]; });
  return after != std::begin(kWideSeparatorRanges) && c <= (*(after - 1))[1];
}

namespace detail {

WordChar WideCharAt(const char* p, const char* end) {
  const text::Utf8Step step = text::decode_utf8(std::string_view(p, static_cast<size_t>(end - p)), 0);
  if (step.code_point == text::kInvalidUtf8) return WordChar{1, false};
  return WordChar{step.length, IsSeparatorCodePoint(step.code_point)};
}

}  // namespace detail

WordChar CharBefore(std::string_view text, size_t i) {
  if (static_cast<unsigned char>(text[i - 1]) < 0x80) return CharAt(text, i - 1);
  // The nearest byte that can start a character, at most four bytes back. Decoding never lets a
  // character cover a byte that can start one, so the character ending at i starts there or the
  // byte before i is one on its own (not well-formed, a word character).
  size_t lead = i - 1;
  while (lead > 0 && i - lead < 4 && IsContinuation(text[lead])) --lead;
  const WordChar c = CharAt(text, lead);
  if (lead + c.length == i) return c;
  return WordChar{1, false};
}

size_t FirstSeparatorPos(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const WordChar c = CharAt(text, i);
    if (c.separator) return i + 1;
    i += c.length;
  }
  return 0;
}

std::string_view TrimSeparators(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  for (WordChar c{}; begin < end && (c = CharAt(text, begin)).separator;) begin += c.length;
  for (WordChar c{}; end > begin && (c = CharBefore(text, end)).separator && end - begin >= c.length;) end -= c.length;
  return text.substr(begin, end - begin);
}

void FoldWordCase(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out.push_back(ascii_lower(text[i++]));
      continue;
    }
    const text::Utf8Step step = text::decode_utf8(text, i);
    if (step.code_point == text::kInvalidUtf8) {
      out.append(text.substr(i, step.length));
    } else {
      text::append_utf8(text::fold_case(step.code_point), out);
    }
    i += step.length;
  }
}

std::string FoldWordCase(std::string_view text) {
  std::string out;
  FoldWordCase(text, out);
  return out;
}

void SplitWords(std::string_view text, std::vector<std::string>& list) {
  ForEachWord(text, [&list](std::string_view word) { list.push_back(FoldWordCase(word)); });
}

}  // namespace quillet::html
