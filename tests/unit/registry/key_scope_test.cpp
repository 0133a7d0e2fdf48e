// Which keys a book's pages may reach: their own book's key, every key outside the books' area,
// and never the deletion of the books' area; spellings of a path cannot sidestep it.
#include "core/registry/key_scope.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::registry {
namespace {

constexpr KeyAccess R = KeyAccess::Read, W = KeyAccess::Write, D = KeyAccess::Delete;

struct ScopeCase {
  RootKey root;
  std::string key;
  KeyAccess access;
  bool book_allowed;        // pages of the book "1-Own"
  bool unconfined_allowed;  // pages of the compiler or the test browser
};

TEST(KeyScopeTest, ABookReachesOnlyItsOwnKeyInTheBooksArea) {
  const RootKey CU = RootKey::CurrentUser;
  const ScopeCase cases[] = {
      // The book's own key and below it.
      {CU, "SOFTWARE\\eBook Quillet Books\\1-Own", R, true, true},
      {CU, "SOFTWARE\\eBook Quillet Books\\1-Own", W, true, true},
      {CU, "SOFTWARE\\eBook Quillet Books\\1-Own\\Notes", D, true, true},
      {CU, "software\\EBOOK QUILLET BOOKS\\1-OWN\\x", W, true, true},
      // Another book's key, however it is spelt.
      {CU, "SOFTWARE\\eBook Quillet Books\\2-Other", R, false, true},
      {CU, "SOFTWARE\\eBook Quillet Books\\2-Other", W, false, true},
      {CU, "SOFTWARE\\eBook Quillet Books\\2-Other", D, false, true},
      {CU, "Software\\eBook Quillet Books\\2-Other\\Deep", R, false, true},
      {CU, "\\\\SOFTWARE\\\\eBook Quillet Books\\\\2-Other\\\\", W, false, true},
      {CU, "SOFTWARE\\eBook Quillet Books\\1-Own2", W, false, true},
      {CU, "SOFTWARE\\eBook Quillet Books\\1-Own\\..\\2-Other", W, true, true},  // ".." is a plain name to the store
      {CU, std::string("SOFTWARE\\eBook Quillet Books\\2-Other\0", 37), R, false, true},
      // The books' area and its ancestors: readable and writable, never deleted.
      {CU, "SOFTWARE\\eBook Quillet Books", R, true, true},
      {CU, "SOFTWARE\\eBook Quillet Books", W, true, true},
      {CU, "SOFTWARE\\eBook Quillet Books", D, false, false},
      {CU, "software\\ebook quillet books\\", D, false, false},
      {CU, "SOFTWARE", D, false, false},
      {CU, "\\SOFTWARE\\\\", D, false, false},
      {CU, "", D, false, false},
      {CU, "\\", D, false, false},
      // Everything else stays shared.
      {CU, "SOFTWARE\\Shared Settings", D, true, true},
      {CU, "SOFTWARE/eBook Quillet Books/2-Other", W, true, true},  // "/" is no separator: another key
      {CU, "SOFTWARE\\eBook Quillet", D, true, true},
      {RootKey::LocalMachine, "SOFTWARE\\eBook Quillet Books\\2-Other", W, true, true},
      {RootKey::LocalMachine, "SOFTWARE", D, true, true},
  };
  KeyScope book = KeyScope::ForBook("SOFTWARE\\eBook Quillet Books\\1-Own");
  KeyScope unconfined = KeyScope::Unconfined();
  for (const auto& c : cases) {
    EXPECT_EQ(book.Check(c.root, c.key, c.access).has_value(), c.book_allowed) << c.key << " " << int(c.access);
    EXPECT_EQ(unconfined.Check(c.root, c.key, c.access).has_value(), c.unconfined_allowed) << c.key;
  }
}

TEST(KeyScopeTest, RefusalsSayWhy) {
  KeyScope book = KeyScope::ForBook("SOFTWARE\\eBook Quillet Books\\1-Own");
  auto other = book.Check(RootKey::CurrentUser, "SOFTWARE\\eBook Quillet Books\\2-Other", KeyAccess::Read);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message,
            "Access denied: the key 'SOFTWARE\\eBook Quillet Books\\2-Other' belongs to another book");
  auto all = book.Check(RootKey::CurrentUser, "SOFTWARE", KeyAccess::Delete);
  ASSERT_FALSE(all);
  EXPECT_EQ(all.error().message, "Access denied: the key 'SOFTWARE' holds the keys of all books and cannot be deleted");
}

}  // namespace
}  // namespace quillet::registry
