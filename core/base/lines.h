// The one line rule of every text list the product reads (archive lists, index blocks, pages,
// settings): a line ends at CR LF, at a lone CR or at a lone LF; a last line without a break
// still counts, and a break at the very end adds no empty line.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace quillet {

// Calls on_line(std::string_view line) for each line in order, without its break. on_line
// returns false to stop; ForEachLine then returns false.
template <class OnLine>
bool ForEachLine(std::string_view text, OnLine&& on_line) {
  const char* p = text.data();
  const char* const stop = p + text.size();
  // The next LF at or after p, found once and kept until p passes it: searching the rest of the
  // text again for every line would make a text of lone CRs cost time quadratic in its length.
  const char* lf = nullptr;
  while (p < stop) {
    if (lf == nullptr || lf < p) {
      lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
      if (lf == nullptr) lf = stop;
    }
    // Lines end at LF almost always; a CR before that LF (or a lone CR) is found in the line.
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(lf - p)));
    const char* end = cr != nullptr ? cr : lf;
    if (!on_line(std::string_view(p, static_cast<size_t>(end - p)))) return false;
    p = end;
    if (p < stop && *p == '\r') ++p;
    if (p < stop && *p == '\n') ++p;
  }
  return true;
}

// Number of lines ForEachLine gives.
inline size_t CountLines(std::string_view text) {
  size_t count = 0;
  ForEachLine(text, [&count](std::string_view) { return ++count, true; });
  return count;
}

// The line break the text itself uses first (CR LF, LF or a lone CR), or `none` when it has none.
inline std::string_view FirstLineEnd(std::string_view text, std::string_view none) {
  const size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) return none;
  if (text[at] == '\n') return "\n";
  return at + 1 < text.size() && text[at + 1] == '\n' ? std::string_view("\r\n") : std::string_view("\r");
}

// The text up to its first NUL byte: pages and settings files end there.
inline std::string_view TextBeforeNul(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace quillet
