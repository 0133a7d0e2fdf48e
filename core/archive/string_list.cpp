/*
 * Orders names by their unsigned bytes and finds them by binary search, which needs the list
 * sorted in that same order.
 */
#include "core/archive/string_list.h"

#include <algorithm>
#include <cstring>

namespace quillet::archive {

int CompareBytes(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;  // memcmp compares as unsigned char
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void SortedNameList::Sort() {
  // Stable, so equal texts keep their order and Find meets the first of them.
  std::stable_sort(m_items.begin(), m_items.end(),
                   [](const Item& a, const Item& b) { return CompareBytes(a.text, b.text) < 0; });
}

SortedNameList::FindResult SortedNameList::Find(std::string_view text) const {
  size_t lo = 0, hi = m_items.size();
  while (lo < hi) {  // first position whose text is not below `text`
    size_t mid = lo + (hi - lo) / 2;
    if (CompareBytes(m_items[mid].text, text) < 0) lo = mid + 1;
    else
      hi = mid;
  }
  // Without a match the index is where the text would be inserted, which can be the list's size.
  return {lo < m_items.size() && m_items[lo].text == text, lo};
}

}  // namespace quillet::archive
