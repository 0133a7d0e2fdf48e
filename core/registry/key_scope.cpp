// KeyScope: which registry keys the pages of a program may reach.
#include "core/registry/key_scope.h"

#include <algorithm>

#include "core/registry/ebook_key.h"

namespace quillet::registry {
namespace {

bool starts_with(const std::vector<std::string>& parts, const std::vector<std::string>& prefix) {
  return parts.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), parts.begin());
}

}  // namespace

KeyScope KeyScope::ForBook(std::string_view own_book_key) {
  KeyScope scope;
  scope.m_own = CanonicalKeyParts(own_book_key);
  return scope;
}

KeyScope KeyScope::Unconfined() { return KeyScope(); }

Status KeyScope::Check(RootKey root, std::string_view key, KeyAccess access) const {
  if (root != RootKey::CurrentUser) return {};
  static const std::vector<std::string> books_area = CanonicalKeyParts(kEBookKeyBase);
  std::vector<std::string> parts = CanonicalKeyParts(key);
  // The books' area itself, or a key above it: deleting it would take every book's key along.
  if (access == KeyAccess::Delete && starts_with(books_area, parts))
    return make_error(ErrorCode::Unsupported, "Access denied: the key '" + std::string(key) +
                                                  "' holds the keys of all books and cannot be deleted");
  bool in_a_book_key = parts.size() > books_area.size() && starts_with(parts, books_area);
  if (in_a_book_key && m_own && !starts_with(parts, *m_own))
    return make_error(ErrorCode::Unsupported,
                      "Access denied: the key '" + std::string(key) + "' belongs to another book");
  return {};
}

}  // namespace quillet::registry
