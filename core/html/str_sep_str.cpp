// Separator tests and word splitting.
#include "core/html/str_sep_str.h"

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

void FoldAsciiInPlace(std::string& text) {
  for (char& c : text) c = FoldAscii(c);
}

void SplitWords(std::string_view text, std::vector<std::string>& list) {
  ForEachWord(text, [&list](std::string_view word) {
    std::string& added = list.emplace_back(word);
    FoldAsciiInPlace(added);
  });
}

}  // namespace quillet::html
