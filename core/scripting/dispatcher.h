// Dispatcher: member lookup, argument checks, error mapping and the handle table of live objects.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <unordered_map>

#include "core/base/result.h"
#include "core/scripting/script_object.h"

namespace quillet::scripting {

// Finds a member by name, ignoring ASCII letter case as late binding does; nullptr when absent.
// A name may appear twice with different kinds (a property with get and put rows): the kind then
// selects, and kind Method matches any row of that name.
const MemberInfo* FindMember(const ScriptObject& object, std::string_view name, MemberKind kind);
// Finds a member by dispatch id and kind; nullptr when absent.
const MemberInfo* FindMember(const ScriptObject& object, int32_t dispid, MemberKind kind);

// Calls one member: checks the argument count, runs the thunk and turns a C++ exception into an
// error, so the caller only ever sees a value or an Error whose message is the script error text.
Result<ScriptValue> CallMember(ScriptObject& object, const MemberInfo& member, std::span<const ScriptValue> args);

// Handles are the numbers pages hold for native objects. One object has one handle while any
// page reference to it lives, so a cached sub-object read twice is the same handle (and the same
// page-side wrapper). Each handle is counted: Hold adds one per hand-out, Release removes as many
// as the page side received; the object reference is dropped at zero. Every handle belongs to an
// owner (a page of a web process) so that all of a page's handles can go at once.
class HandleTable {
 public:
  using Handle = uint32_t;

  Handle Hold(const ObjectRef& object, uint64_t owner);
  void Release(Handle handle, uint32_t count);
  void ReleaseOwner(uint64_t owner);
  void Clear();

  // The object behind a live handle of this owner; nullptr when the handle is unknown or belongs
  // to another owner.
  ObjectRef Lookup(Handle handle, uint64_t owner) const;
  size_t size() const { return m_entries.size(); }

 private:
  struct Entry {
    ObjectRef object;
    uint64_t owner = 0;
    uint64_t count = 0;
  };
  std::unordered_map<Handle, Entry> m_entries;
  std::map<std::pair<const ScriptObject*, uint64_t>, Handle> m_by_object;
  Handle m_next = 1;
};

}  // namespace quillet::scripting
