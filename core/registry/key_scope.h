// KeyScope: which registry keys the pages of a program may reach through the Registry object's
// general members.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/registry/reg_proc.h"

namespace quillet::registry {

enum class KeyAccess { Read, Write, Delete };

// Below the current user, "SOFTWARE\eBook Quillet Books" holds one key per book. A book's pages
// may reach only their own book's key there; every other key stays shared, so books can still
// share settings on purpose elsewhere. The key that holds the books' keys and its ancestors are
// never deleted, whoever asks. Paths are compared in the store's own canonical form
// (CanonicalKeyParts), so case, doubled, leading or trailing separators cannot sidestep the check.
class KeyScope {
 public:
  // Pages of a book: own_book_key is its EBookKey.
  static KeyScope ForBook(std::string_view own_book_key);
  // Pages of a program without a book (the compiler, the test browser): every key but the
  // deletion of the books' area.
  static KeyScope Unconfined();

  // An error for the page when the access is refused.
  Status Check(RootKey root, std::string_view key, KeyAccess access) const;

 private:
  std::optional<std::vector<std::string>> m_own;  // canonical parts of the book's own key
};

}  // namespace quillet::registry
