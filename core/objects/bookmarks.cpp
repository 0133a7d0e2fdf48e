// Bookmarks: parsing, storing and changing a book's list of marked pages.
#include "core/objects/bookmarks.h"

#include "core/protocol/archive_url.h"
#include "core/viewer/stored_page.h"

namespace quillet::objects {
namespace {

using registry::RootKey;

// Keeps one book's marked pages as text in a single registry value. Each change reads the whole
// list, edits that copy and writes it back through Store, so an index refers to the list as it
// stood at that call. Titles are cleaned when parsed, added and serialized, which keeps tabs and
// line ends from breaking the one-line-per-bookmark form.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The length of `text` cut to at most `limit` bytes without ending inside a UTF-8 sequence.
size_t utf8_cut(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  // text[at] is the first byte to be dropped, so the cut is good once that byte is no continuation
  // byte. With limit 200 and a two-byte character at bytes 199 and 200, the cut steps back to 199
  // and drops the whole character.
  size_t at = limit;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

std::string CleanBookmarkTitle(std::string_view title) {
  std::string out;
  out.reserve(title.size());
  for (char c : title) {
    const bool space = c == ' ' || is_control(static_cast<unsigned char>(c));
    if (space) {
      // A space goes in only after a non-space, which drops leading blanks and collapses runs: "\t
      // a\n\nb " becomes "a b " here, and the trim below removes the last space.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  out.resize(utf8_cut(out, kMaxBookmarkTitleBytes));
  // The cut can land just after a space between words. One removal is enough because runs are
  // already single spaces.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<Bookmark> ParseBookmarks(std::string_view text) {
  std::vector<Bookmark> list;
  // The limit counts kept bookmarks; dropped lines don't use up places.
  while (!text.empty() && list.size() < kMaxBookmarks) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t tab = line.find('\t');
    // Without a tab the whole line is the address and the title is empty. Only the first tab
    // divides; later ones fall in the title and become spaces.
    std::string_view location = line.substr(0, tab);
    std::string_view title = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    if (!viewer::IsRestorableBookPage(location)) continue;
    list.push_back({std::string(location), CleanBookmarkTitle(title)});
  }
  return list;
}

std::string SerializeBookmarks(std::span<const Bookmark> list) {
  std::string text;
  for (const Bookmark& b : list) {
    text += b.location;
    text += '\t';
    text += CleanBookmarkTitle(b.title);
    text += '\n';
  }
  return text;
}

Bookmarks::Bookmarks(registry::SharedRegistry& registry, std::string ebook_key)
    : m_registry(registry), m_key(std::move(ebook_key)) {}

std::vector<Bookmark> Bookmarks::List() const {
  auto text = m_registry.ReadRegString(RootKey::CurrentUser, m_key, kBookmarksValue);
  // A read that yields no text counts as an empty list, not as an error.
  return text ? ParseBookmarks(*text) : std::vector<Bookmark>{};
}

std::optional<int32_t> Bookmarks::IndexOf(std::string_view location) const {
  const std::vector<Bookmark> list = List();
  for (size_t i = 0; i < list.size(); ++i)
    if (protocol::SameUrl(list[i].location, location)) return static_cast<int32_t>(i);
  return std::nullopt;
}

Result<int32_t> Bookmarks::Add(std::string_view location, std::string_view title) {
  // This is the test ParseBookmarks applies, so an entry accepted here isn't dropped at the next
  // read.
  if (!viewer::IsRestorableBookPage(location))
    return make_error(ErrorCode::Invalid, "Only a page of this book can be bookmarked", std::string(location));
  std::vector<Bookmark> list = List();
  // Looking for the page comes before the limit check, so adding a page that is already marked
  // succeeds even when the list is full.
  for (size_t i = 0; i < list.size(); ++i)
    if (protocol::SameUrl(list[i].location, location)) return static_cast<int32_t>(i);
  if (list.size() >= kMaxBookmarks)
    return make_error(ErrorCode::TooLarge, "This book already has " + std::to_string(kMaxBookmarks) +
                                               " bookmarks; remove one before adding another");
  list.push_back({std::string(location), CleanBookmarkTitle(title)});
  if (auto stored = Store(list); !stored) return stored.error();
  return static_cast<int32_t>(list.size() - 1);
}

Status Bookmarks::Remove(int32_t index) {
  std::vector<Bookmark> list = List();
  if (index < 0 || static_cast<size_t>(index) >= list.size())
    return make_error(ErrorCode::Invalid, "There is no bookmark " + std::to_string(index));
  list.erase(list.begin() + index);
  return Store(list);
}

Status Bookmarks::Store(const std::vector<Bookmark>& list) {
  // A book that has never stored anything has no key yet.
  if (auto made = m_registry.EnsureRegKey(RootKey::CurrentUser, m_key); !made) return made.error();
  auto written = m_registry.WriteRegString(RootKey::CurrentUser, m_key, kBookmarksValue, SerializeBookmarks(list));
  if (!written) return written.error();
  // The write can fail in two ways: with an error of its own, or by returning false, which becomes
  // an Io error here.
  if (!*written) return make_error(ErrorCode::Io, "The bookmarks could not be stored", m_key);
  return {};
}

}  // namespace quillet::objects
