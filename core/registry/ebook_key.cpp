// The per-book registry key.
#include "core/registry/ebook_key.h"

#include <charconv>

namespace quillet::registry {
namespace {

// The number parser takes neither leading spaces nor "+", so both are stripped first. The whole
// rest must then parse: " +42" gives 42, while "42 ", "4x" and a number beyond 32 bits give 0.
int32_t decimal_or_zero(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::string_view trim_controls(std::string_view s) {
  // Without the cast, bytes above 127 could be negative and count as blanks, which would eat
  // accented letters.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string MakeEBookKey(std::string_view book_id, std::string_view book_name) {
  std::string key(kEBookKeyBase);
  key += '\\';
  key += std::to_string(decimal_or_zero(book_id));
  key += '-';
  // The cut comes before the trim: "  My Long Book" is cut to "  My Long " and ends as "My Long".
  key += trim_controls(book_name.substr(0, 10));
  return key;
}

Status EnsureEBookKey(SharedRegistry& registry, std::string_view ebook_key) {
  auto made = registry.EnsureRegKey(RootKey::CurrentUser, ebook_key);
  if (!made) return made.error();
  return {};
}

}  // namespace quillet::registry
