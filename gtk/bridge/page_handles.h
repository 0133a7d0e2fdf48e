// The handles of the native objects pages hold: each belongs to one page as seen by one
// connection, and goes with that page or connection. Also the numbers the pages know the objects'
// classes by.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "core/scripting/dispatcher.h"
#include "core/scripting/script_object.h"

namespace quillet::bridge {

class PageHandles {
 public:
  // The owner of the handles of a page as seen by a connection; 0 when it has none yet and
  // `create` is false. (A page may move to another web process, and its old process go away,
  // while the handles of the new one stay valid.)
  uint64_t OwnerOf(uint64_t connection, uint64_t page, bool create);
  // Releases every handle held by the connection's pages, or by the page over every connection.
  void ReleaseConnection(uint64_t connection);
  void ReleasePage(uint64_t page);

  scripting::HandleTable& table() { return m_table; }
  const scripting::HandleTable& table() const { return m_table; }

  // The number pages know the object's class by, from 1; its member table is Members(number).
  uint32_t ClassId(const scripting::ObjectRef& object);
  // The member table of a class number; nullptr for a number never given.
  const std::span<const scripting::MemberInfo>* Members(uint32_t class_id) const;

 private:
  template <class Pred>
  void release_owners(Pred matches);

  scripting::HandleTable m_table;
  std::map<std::pair<uint64_t, uint64_t>, uint64_t> m_owners;  // (connection serial, page) -> owner
  uint64_t m_next_owner = 1;
  std::map<const void*, uint32_t> m_class_ids;  // member table -> class number
  std::vector<std::span<const scripting::MemberInfo>> m_classes;
};

}  // namespace quillet::bridge
