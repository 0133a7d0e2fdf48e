// Search folding through the generated tables.
#include "core/text/search_fold.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/text/case_fold.h"
#include "core/text/utf8.h"
#include "search_fold_table.inc"

namespace quillet::text {

char32_t fold_diacritic(char32_t c) {
  if (c >= kDiacriticFoldBlockLimit) return c;
  const unsigned block = kDiacriticFoldBlockIndex[c >> kDiacriticFoldBlockBits];
  const int32_t delta = kDiacriticFoldDeltas[block][c & ((1u << kDiacriticFoldBlockBits) - 1)];
  return static_cast<char32_t>(static_cast<int32_t>(c) + delta);
}

bool is_han_or_kana(char32_t c) {
  const auto* end = std::end(kHanKanaRanges);
  const auto* after = std::upper_bound(std::begin(kHanKanaRanges), end, c,
                                       [](char32_t value, const char32_t(&range)[2]) { return value < range[0]; });
  return after != std::begin(kHanKanaRanges) && c <= (*(after - 1))[1];
}

bool is_cjk_word_boundary(char32_t c) {
  if (is_han_or_kana(c)) return true;
  if (c >= 0x3000 && c <= 0x303F) return true;  // CJK symbols and punctuation
  // Full-width forms: punctuation and symbols only, not the full-width digits and letters.
  if (c >= 0xFF01 && c <= 0xFF65) {
    const bool digit = c >= 0xFF10 && c <= 0xFF19;
    const bool letter = (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
    return !digit && !letter;
  }
  return false;
}

bool stands_apart_in_cjk_text(std::string_view word, size_t begin, size_t end) {
  if (begin > end || end > word.size()) return false;
  if (begin > 0) {
    size_t lead = begin - 1;
    while (lead > 0 && begin - lead < 4 && (static_cast<unsigned char>(word[lead]) & 0xC0) == 0x80) --lead;
    const Utf8Step before = decode_utf8(word, lead);
    if (lead + before.length != begin || before.code_point == kInvalidUtf8 || !is_cjk_word_boundary(before.code_point))
      return false;
  }
  if (end < word.size()) {
    const Utf8Step after = decode_utf8(word, end);
    if (after.code_point == kInvalidUtf8 || !is_cjk_word_boundary(after.code_point)) return false;
  }
  return true;
}

bool has_han_or_kana(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Step step = decode_utf8(text, i);
    if (step.code_point != kInvalidUtf8 && is_han_or_kana(step.code_point)) return true;
    i += step.length;
  }
  return false;
}

void fold_for_search(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // A run of ASCII bytes goes in one piece, lower-cased in place.
    size_t run = i;
    while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80) ++run;
    if (run > i) {
      const size_t at = out.size();
      out.append(text.substr(i, run - i));
      for (size_t k = at; k < out.size(); ++k) {
        if (out[k] >= 'A' && out[k] <= 'Z') out[k] = static_cast<char>(out[k] + ('a' - 'A'));
      }
      i = run;
      continue;
    }
    const Utf8Step step = decode_utf8(text, i);
    if (step.code_point == kInvalidUtf8) {
      out.append(text.substr(i, step.length));
    } else {
      // Case first: the diacritic table maps capitals to capitals, and folding the result once
      // more covers a base letter whose capital has no composed lower-case form.
      const char32_t folded = fold_case(fold_diacritic(fold_case(step.code_point)));
      if (folded != kNoLetter) append_utf8(folded, out);
    }
    i += step.length;
  }
}

size_t find_byte_fold_changes(std::string_view text, size_t from) {
  // Eight bytes at a time: a byte changes when its top bit is set or it lies in 'A'..'Z'. For
  // bytes below 0x80, adding 0x80 - 'A' sets the top bit from 'A' up and adding 0x80 - 'Z' - 1 from
  // 'Z' + 1 up, without carries into the next byte.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kTop = 0x80 * kOnes;
  size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t x;
    std::memcpy(&x, text.data() + at, 8);
    if ((x & kTop) || ((x + (0x80 - 'A') * kOnes) & ~(x + (0x80 - 'Z' - 1) * kOnes) & kTop)) break;
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80 || (byte >= 'A' && byte <= 'Z')) return at;
  }
  return std::string_view::npos;
}

std::string fold_for_search(std::string_view text) {
  std::string out;
  fold_for_search(text, out);
  return out;
}

}  // namespace quillet::text
