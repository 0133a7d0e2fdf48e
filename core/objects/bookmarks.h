// Bookmarks: the pages a reader marked in one book, kept under the book's registry key in the
// order they were made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/registry/reg_proc.h"

namespace quillet::objects {

struct Bookmark {
  std::string location;  // a quillet:// address inside the book
  std::string title;
  bool operator==(const Bookmark&) const = default;
};

// A book keeps at most this many; adding one more is refused (the reader removes one first), so
// no bookmark ever disappears without the reader asking.
inline constexpr size_t kMaxBookmarks = 500;
// Titles are kept up to this many bytes, cut on a character boundary.
inline constexpr size_t kMaxBookmarkTitleBytes = 200;
// The registry value below the book's key that holds the list.
inline constexpr std::string_view kBookmarksValue = "Bookmarks";

// The stored form: one bookmark a line, "address", a tab, then the title. Lines whose address is
// not a page of the book (the key is writable by every program the reader runs) are dropped, as
// are those past kMaxBookmarks.
std::vector<Bookmark> ParseBookmarks(std::string_view text);
std::string SerializeBookmarks(std::span<const Bookmark> list);
// A page title as a bookmark keeps it: control characters (tabs and line ends among them) become
// spaces, runs of spaces one space, the ends are trimmed and the text is cut to
// kMaxBookmarkTitleBytes without splitting a UTF-8 sequence.
std::string CleanBookmarkTitle(std::string_view title);

// The list of one book, read from the registry on every call so that every page and every
// running copy of the book sees the same list.
class Bookmarks {
 public:
  Bookmarks(registry::SharedRegistry& registry, std::string ebook_key);

  std::vector<Bookmark> List() const;
  // Where `location` is in the list (addresses compare in their canonical form).
  std::optional<int32_t> IndexOf(std::string_view location) const;
  // Adds the page at the end and returns its place; a page already marked keeps its place and
  // title. An error when the address is no page of the book, when the list is full, or when the
  // registry cannot be written.
  Result<int32_t> Add(std::string_view location, std::string_view title);
  // An error when `index` is outside the list or the registry cannot be written.
  Status Remove(int32_t index);

 private:
  Status Store(const std::vector<Bookmark>& list);

  registry::SharedRegistry& m_registry;
  std::string m_key;
};

}  // namespace quillet::objects
