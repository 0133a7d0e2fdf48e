/*
 * Maps each pair of connection and page to an owner number, and releases handles by owner when
 * either side goes. Class numbers are kept apart from this and are never withdrawn, so releasing a
 * page leaves them valid.
 */
#include "gtk/bridge/page_handles.h"

namespace quillet::bridge {

template <class Pred>
void PageHandles::release_owners(Pred matches) {
  std::vector<uint64_t> doomed;
  for (auto it = m_owners.begin(); it != m_owners.end();) {
    if (matches(it->first.first, it->first.second)) {
      doomed.push_back(it->second);
      it = m_owners.erase(it);
    } else {
      ++it;
    }
  }
  // The map is already settled here, so a release that re-entered this class would meet no
  // half-finished walk.
  for (uint64_t owner : doomed) m_table.ReleaseOwner(owner);
}

uint64_t PageHandles::OwnerOf(uint64_t connection, uint64_t page, bool create) {
  auto found = m_owners.find({connection, page});
  if (found != m_owners.end()) return found->second;
  if (!create) return 0;
  return m_owners[{connection, page}] = m_next_owner++;
}

void PageHandles::ReleaseConnection(uint64_t connection) {
  release_owners([&](uint64_t conn, uint64_t) { return conn == connection; });
}

void PageHandles::ReleasePage(uint64_t page) {
  release_owners([&](uint64_t, uint64_t p) { return p == page; });
}

uint32_t PageHandles::ClassId(const scripting::ObjectRef& object) {
  auto table = object->Members();
  // Objects sharing one member table share a number: the first table seen gets 1, the next new one
  // 2.
  auto [it, fresh] =
      m_class_ids.emplace(static_cast<const void*>(table.data()), static_cast<uint32_t>(m_classes.size() + 1));
  if (fresh) m_classes.push_back(table);
  return it->second;
}

const std::span<const scripting::MemberInfo>* PageHandles::Members(uint32_t class_id) const {
  if (class_id == 0 || class_id > m_classes.size()) return nullptr;
  return &m_classes[class_id - 1];
}

}  // namespace quillet::bridge
