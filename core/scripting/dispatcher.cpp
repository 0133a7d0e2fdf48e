// Member lookup and calls, and the table of handles pages hold.
#include "core/scripting/dispatcher.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "core/base/ascii.h"

namespace quillet::scripting {
namespace {}  // namespace

// Turns a name or dispatch id into a row of the object's member table, runs that row's thunk, and
// keeps the numbers that stand for live objects. Lookups scan Members() in table order, so the
// first fitting row wins. HandleTable keeps two maps in step: one from handle to entry, one from
// object and owner back to handle. An entry and its reverse key must come and go together, or Hold
// would find a handle that no longer has an entry.
const MemberInfo* FindMember(const ScriptObject& object, std::string_view name, MemberKind kind) {
  const MemberInfo* any = nullptr;
  for (const MemberInfo& m : object.Members()) {
    if (!equal_ignoring_ascii_case(m.name, name)) continue;
    if (m.kind == kind) return &m;
    if (!any) any = &m;
  }
  // Get and Put need a row of their own kind; only Method falls back to the first row of that
  // name.
  return kind == MemberKind::Method ? any : nullptr;
}

const MemberInfo* FindMember(const ScriptObject& object, int32_t dispid, MemberKind kind) {
  for (const MemberInfo& m : object.Members())
    if (m.dispid == dispid && m.kind == kind) return &m;
  return nullptr;
}

Result<ScriptValue> CallMember(ScriptObject& object, const MemberInfo& member, std::span<const ScriptValue> args) {
  // Thunks index args unchecked, so this test must come before the call.
  if (args.size() != member.argc)
    return make_error(ErrorCode::Invalid, "Wrong number of arguments for " + std::string(member.name) + ": " +
                                              std::to_string(member.argc) + " expected, " +
                                              std::to_string(args.size()) + " given");
  try {
    return member.thunk(object, args);
  } catch (const std::bad_alloc&) {
    return make_error(ErrorCode::TooLarge, "Out of memory");
  } catch (const std::exception& e) {
    return make_error(ErrorCode::Invalid, e.what());
  }
}

HandleTable::Handle HandleTable::Hold(const ObjectRef& object, uint64_t owner) {
  // The owner is part of the key, so two owners holding one object get separate handles.
  auto key = std::make_pair(static_cast<const ScriptObject*>(object.get()), owner);
  auto found = m_by_object.find(key);
  if (found != m_by_object.end()) {
    ++m_entries[found->second].count;
    return found->second;
  }
  Handle h = m_next++;
  // Skips 0 when the counter wraps, so 0 is never handed out.
  if (m_next == 0) m_next = 1;
  m_entries[h] = Entry{object, owner, 1};
  m_by_object[key] = h;
  return h;
}

void HandleTable::Release(Handle handle, uint32_t count) {
  auto it = m_entries.find(handle);
  if (it == m_entries.end()) return;
  // With a count of 3, releasing 2 leaves 1; releasing 3 or more drops the entry, so the count
  // cannot wrap below zero.
  if (it->second.count > count) {
    it->second.count -= count;
    return;
  }
  // Move the reference out first: the object's destructor may run code that uses this table.
  ObjectRef doomed = std::move(it->second.object);
  m_by_object.erase({doomed.get(), it->second.owner});
  m_entries.erase(it);
}

void HandleTable::ReleaseOwner(uint64_t owner) {
  // Keeps the objects alive until the loop is over, so no destructor can disturb the iterator.
  std::vector<ObjectRef> doomed;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->second.owner == owner) {
      // Must precede the move, which empties the pointer the key is built from.
      m_by_object.erase({it->second.object.get(), owner});
      doomed.push_back(std::move(it->second.object));
      it = m_entries.erase(it);
    } else {
      ++it;
    }
  }
}

void HandleTable::Clear() {
  // Destructors run at return, when both maps are already empty.
  std::unordered_map<Handle, Entry> doomed;
  doomed.swap(m_entries);
  m_by_object.clear();
}

ObjectRef HandleTable::Lookup(Handle handle, uint64_t owner) const {
  auto it = m_entries.find(handle);
  if (it == m_entries.end() || it->second.owner != owner) return nullptr;
  return it->second.object;
}

}  // namespace quillet::scripting
