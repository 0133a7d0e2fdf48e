// The Registry script object: argument conversion onto the registry routines.
#include "core/objects/registry_object.h"

#include <array>

namespace quillet::objects {

namespace {

using T = RegistryObject;
// Gives pages access to the registry through members that convert arguments and pass them to the
// shared routines. A general member names its root as text; the root is resolved and the scope
// checked for the kind of access before the registry is touched. The EBook members skip that step,
// since they work on one fixed key under the current user. Whether the object was given such a key
// decides which member table scripts see. The list of value names is kept between calls, so
// enumeration depends on call order.
constexpr MemberKind kMethod = MemberKind::Method;

// A macro lets both tables spell out the same entries, so a general member has the same number in
// either. Number 213 is missing here because GetEBookKey takes it in the viewer table.
#define QUILLET_REGISTRY_GENERAL_MEMBERS                                                                              \
  Member<&T::RegReadString>("RegReadString", 201, kMethod),                                                           \
      Member<&T::RegWriteString>("RegWriteString", 202, kMethod), Member<&T::RegReadInt>("RegReadInt", 203, kMethod), \
      Member<&T::RegWriteInt>("RegWriteInt", 204, kMethod), Member<&T::RegReadBool>("RegReadBool", 205, kMethod),     \
      Member<&T::RegWriteBool>("RegWriteBool", 206, kMethod),                                                         \
      Member<&T::RegValueExists>("RegValueExists", 207, kMethod),                                                     \
      Member<&T::HasFullAccess>("HasFullAccess", 208, kMethod), Member<&T::ValuesCount>("ValuesCount", 209, kMethod), \
      Member<&T::RegDeleteValue>("RegDeleteValue", 210, kMethod),                                                     \
      Member<&T::RegCreateKey>("RegCreateKey", 211, kMethod), Member<&T::RegDeleteKey>("RegDeleteKey", 212, kMethod), \
      Member<&T::RegKeyExists>("RegKeyExists", 214, kMethod),                                                         \
      Member<&T::RegWriteExpandString>("RegWriteExpandString", 215, kMethod),                                         \
      Member<&T::ValuesNames>("ValuesNames", 216, kMethod)

constexpr MemberInfo kGeneralMembers[] = {QUILLET_REGISTRY_GENERAL_MEMBERS};
constexpr MemberInfo kViewerMembers[] = {
    QUILLET_REGISTRY_GENERAL_MEMBERS,
    Member<&T::GetEBookKey>("GetEBookKey", 213, kMethod),
    Member<&T::EBookWriteString>("EBookWriteString", 217, kMethod),
    Member<&T::EBookReadString>("EBookReadString", 218, kMethod),
    Member<&T::EBookReadInt>("EBookReadInt", 219, kMethod),
    Member<&T::EBookWriteInt>("EBookWriteInt", 220, kMethod),
    Member<&T::EBookValueExists>("EBookValueExists", 221, kMethod),
};
#undef QUILLET_REGISTRY_GENERAL_MEMBERS

// Unwraps a routine's Result<bool> "did the key open" into the nothing that write members return.
Status drop_flag(Result<bool> r) {
  // Only an error reaches the page. A false flag, meaning the key did not open, ends as success
  // just like true.
  if (!r) return r.error();
  return {};
}

}  // namespace

RegistryObject::RegistryObject(SharedRegistry& registry, std::optional<std::string> ebook_key, registry::KeyScope scope)
    : m_registry(registry), m_ebook_key(std::move(ebook_key)), m_scope(std::move(scope)) {}

// The root a general member works on, once the scope allows the access.
Result<registry::RootKey> T::reach(const std::string& root, const std::string& key, registry::KeyAccess access) const {
  registry::RootKey root_key = registry::RootKeyFromName(root);
  // The check comes before the root is returned, so a caller that holds a root has passed it for
  // this key and this access. New general members should go through here first, with the access
  // that matches what they do.
  QUILLET_TRY(m_scope.Check(root_key, key, access));
  return root_key;
}

std::span<const MemberInfo> RegistryObject::GeneralMemberTable() { return kGeneralMembers; }
std::span<const MemberInfo> RegistryObject::ViewerMemberTable() { return kViewerMembers; }
std::span<const MemberInfo> RegistryObject::Members() const {
  // Tests whether a key was given, not what it holds: an empty string still selects the viewer
  // table.
  return m_ebook_key ? ViewerMemberTable() : GeneralMemberTable();
}

Result<std::string> T::RegReadString(std::string root, std::string key, std::string name) {
  auto root_key = reach(root, key, registry::KeyAccess::Read);
  if (!root_key) return root_key.error();
  return m_registry.ReadRegString(*root_key, key, name);
}
Status T::RegWriteString(std::string root, std::string key, std::string name, std::string value) {
  auto root_key = reach(root, key, registry::KeyAccess::Write);
  if (!root_key) return root_key.error();
  return drop_flag(m_registry.WriteRegString(*root_key, key, name, value));
}
Result<int32_t> T::RegReadInt(std::string root, std::string key, std::string name) {
  auto root_key = reach(root, key, registry::KeyAccess::Read);
  if (!root_key) return root_key.error();
  return m_registry.ReadRegInt(*root_key, key, name);
}
Status T::RegWriteInt(std::string root, std::string key, std::string name, int32_t value) {
  auto root_key = reach(root, key, registry::KeyAccess::Write);
  if (!root_key) return root_key.error();
  return drop_flag(m_registry.WriteRegInt(*root_key, key, name, value));
}
Result<bool> T::RegReadBool(std::string root, std::string key, std::string name) {
  auto root_key = reach(root, key, registry::KeyAccess::Read);
  if (!root_key) return root_key.error();
  return m_registry.ReadRegBool(*root_key, key, name, false);
}
Status T::RegWriteBool(std::string root, std::string key, std::string name, bool value) {
  auto root_key = reach(root, key, registry::KeyAccess::Write);
  if (!root_key) return root_key.error();
  return drop_flag(m_registry.WriteRegBool(*root_key, key, name, value));
}
Result<bool> T::RegValueExists(std::string root, std::string key, std::string name) {
  auto root_key = reach(root, key, registry::KeyAccess::Read);
  if (!root_key) return root_key.error();
  return m_registry.RegValuePresent(*root_key, key, name);
}
Result<bool> T::HasFullAccess(std::string root, std::string key) {
  auto root_key = reach(root, key, registry::KeyAccess::Read);
  if (!root_key) return root_key.error();
  // The question itself changes nothing, so the scope is asked for Read only, whatever rights the
  // answer is about.
  return m_registry.HasFullAccess(*root_key, key);
}
Result<int32_t> T::ValuesCount(std::string root, std::string key) {
  auto root_key = reach(root, key, registry::KeyAccess::Read);
  if (!root_key) return root_key.error();
  auto names = m_registry.ValueNames(*root_key, key);
  // When the names can't be had the count is 0, not an error, so the page can't tell that case
  // from a key without values.
  return names ? static_cast<int32_t>(names->size()) : 0;
}
Result<bool> T::RegDeleteValue(std::string root, std::string key, std::string name) {
  auto root_key = reach(root, key, registry::KeyAccess::Write);
  if (!root_key) return root_key.error();
  // Unlike the write members, this one passes the routine's flag on to the page.
  return m_registry.DeleteValue(*root_key, key, name);
}
Result<bool> T::RegCreateKey(std::string root, std::string key) {
  auto root_key = reach(root, key, registry::KeyAccess::Write);
  if (!root_key) return root_key.error();
  return m_registry.EnsureRegKey(*root_key, key);
}
Result<bool> T::RegDeleteKey(std::string root, std::string key, bool delete_with_subkeys) {
  // Removing a key asks the scope for Delete, an access of its own; removing a single value counts
  // as Write.
  auto root_key = reach(root, key, registry::KeyAccess::Delete);
  if (!root_key) return root_key.error();
  return m_registry.DeleteKey(*root_key, key, delete_with_subkeys);
}
Result<bool> T::RegKeyExists(std::string root, std::string key) {
  auto root_key = reach(root, key, registry::KeyAccess::Read);
  if (!root_key) return root_key.error();
  return m_registry.RegKeyPresent(*root_key, key);
}
Status T::RegWriteExpandString(std::string root, std::string key, std::string name, std::string value) {
  auto root_key = reach(root, key, registry::KeyAccess::Write);
  if (!root_key) return root_key.error();
  return drop_flag(m_registry.WriteRegExpandString(*root_key, key, name, value));
}
Result<ScriptValue> T::ValuesNames(std::string root, std::string key, int32_t idx) {
  auto root_key = reach(root, key, registry::KeyAccess::Read);
  if (!root_key) return root_key.error();
  // A negative index takes a snapshot of the names and returns their number; later calls read from
  // it. For a key with three values, -1 returns 3 and then 0, 1 and 2 return the names. Values
  // added or removed in between don't show until the next negative call.
  if (idx < 0) {
    auto names = m_registry.ValueNames(*root_key, key);
    // The old list is replaced even when the names can't be had, so names from an earlier key
    // don't linger and the count is 0.
    m_value_names = names ? std::move(*names) : std::vector<std::string>();
    return ScriptValue(static_cast<int32_t>(m_value_names.size()));
  }
  // Past the end, or before the first snapshot, the answer is an empty string. The index can't be
  // negative here, so the cast keeps its value. The name comes from the last snapshot, whatever
  // key this call passes.
  if (static_cast<size_t>(idx) >= m_value_names.size()) return ScriptValue(std::string());
  return ScriptValue(m_value_names[static_cast<size_t>(idx)]);
}

// Without a key the answer is an empty string, not an error.
Result<std::string> T::GetEBookKey() { return m_ebook_key.value_or(std::string()); }
Status T::EBookWriteString(std::string name, std::string value) {
  // The key is dereferenced without a test, here and in the other EBook members. They rely on
  // Members() listing them only when a key was given, so they must stay out of the general table.
  return drop_flag(m_registry.WriteRegString(registry::RootKey::CurrentUser, *m_ebook_key, name, value));
}
Result<std::string> T::EBookReadString(std::string name) {
  return m_registry.ReadRegString(registry::RootKey::CurrentUser, *m_ebook_key, name);
}
Result<int32_t> T::EBookReadInt(std::string name) {
  return m_registry.ReadRegInt(registry::RootKey::CurrentUser, *m_ebook_key, name);
}
Status T::EBookWriteInt(std::string name, int32_t value) {
  return drop_flag(m_registry.WriteRegInt(registry::RootKey::CurrentUser, *m_ebook_key, name, value));
}
Result<bool> T::EBookValueExists(std::string name) {
  return m_registry.RegValuePresent(registry::RootKey::CurrentUser, *m_ebook_key, name);
}

}  // namespace quillet::objects
