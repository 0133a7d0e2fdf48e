// Separator tests and word splitting.
#include "core/html/str_sep_str.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "core/base/ascii.h"

namespace quillet::html {

size_t FirstSeparatorPos(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsSeparator(text[i])) return i + 1;
  }
  return 0;
}

std::string_view TrimSeparators(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsSeparator(text[begin])) ++begin;
  while (end > begin && IsSeparator(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

void FoldWordCase(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    if (bytes[i] < 0x80) {
      out.push_back(ascii_lower(static_cast<char>(bytes[i++])));
      continue;
    }
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
      continue;
    }
    const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    uint8_t encoded[U8_MAX_LENGTH];
    int32_t n = 0;
    U8_APPEND_UNSAFE(encoded, n, folded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(n));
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
