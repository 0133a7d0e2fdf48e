// SortedNameList: texts ordered by unsigned bytes, each with one 32-bit value (the file list).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::archive {

// Unsigned byte order: the first differing byte decides; a proper prefix sorts first.
int CompareBytes(std::string_view a, std::string_view b);

class SortedNameList {
 public:
  struct Item {
    std::string text;
    uint32_t object = 0;
  };

  void Add(std::string text, uint32_t object = 0) { m_items.push_back({std::move(text), object}); }
  void Clear() { m_items.clear(); }
  void Reserve(size_t n) { m_items.reserve(n); }
  size_t Count() const { return m_items.size(); }
  const Item& operator[](size_t i) const { return m_items[i]; }
  Item& operator[](size_t i) { return m_items[i]; }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

  // Stable sort in unsigned byte order.
  void Sort();

  struct FindResult {
    bool found = false;
    size_t index = 0;  // where the text is (its first copy) or would be inserted
  };
  // Binary search over a sorted list.
  FindResult Find(std::string_view text) const;

 private:
  std::vector<Item> m_items;
};

}  // namespace quillet::archive
