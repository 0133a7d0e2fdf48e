// Separator tests and word splitting.
#include "core/html/str_sep_str.h"

#include "core/base/ascii.h"
#include "core/text/case_fold.h"
#include "core/text/utf8.h"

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
