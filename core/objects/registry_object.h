// RegistryObject: window.external.Registry, the registry routines offered to page scripts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/objects/script_names.h"
#include "core/registry/key_scope.h"
#include "core/registry/reg_proc.h"

namespace quillet::objects {

using registry::SharedRegistry;

class RegistryObject : public scripting::ScriptObject {
 public:
  // With a book key (viewer, test browser) the object also has the six book members, which work
  // on that key below the current user; without one (compiler) only the general members. `scope`
  // decides which keys the general members reach; a refused key fails the call with its reason.
  RegistryObject(SharedRegistry& registry, std::optional<std::string> ebook_key,
                 registry::KeyScope scope = registry::KeyScope::Unconfined());

  std::string_view ClassName() const override { return "RegistryAutoObj"; }
  std::span<const scripting::MemberInfo> Members() const override;
  static std::span<const scripting::MemberInfo> GeneralMemberTable();
  static std::span<const scripting::MemberInfo> ViewerMemberTable();

  Result<std::string> RegReadString(std::string root, std::string key, std::string name);
  Status RegWriteString(std::string root, std::string key, std::string name, std::string value);
  Result<int32_t> RegReadInt(std::string root, std::string key, std::string name);
  Status RegWriteInt(std::string root, std::string key, std::string name, int32_t value);
  Result<bool> RegReadBool(std::string root, std::string key, std::string name);
  Status RegWriteBool(std::string root, std::string key, std::string name, bool value);
  Result<bool> RegValueExists(std::string root, std::string key, std::string name);
  Result<bool> HasFullAccess(std::string root, std::string key);
  Result<int32_t> ValuesCount(std::string root, std::string key);
  Result<bool> RegDeleteValue(std::string root, std::string key, std::string name);
  Result<bool> RegCreateKey(std::string root, std::string key);
  Result<bool> RegDeleteKey(std::string root, std::string key, bool delete_with_subkeys);
  Result<bool> RegKeyExists(std::string root, std::string key);
  Status RegWriteExpandString(std::string root, std::string key, std::string name, std::string value);
  // idx < 0: refreshes this object's name list and returns its count; otherwise the name at idx
  // of the last refresh, or "" past its end.
  Result<scripting::ScriptValue> ValuesNames(std::string root, std::string key, int32_t idx);

  Result<std::string> GetEBookKey();
  Status EBookWriteString(std::string name, std::string value);
  Result<std::string> EBookReadString(std::string name);
  Result<int32_t> EBookReadInt(std::string name);
  Status EBookWriteInt(std::string name, int32_t value);
  Result<bool> EBookValueExists(std::string name);

 private:
  Result<registry::RootKey> reach(const std::string& root, const std::string& key, registry::KeyAccess access) const;

  SharedRegistry& m_registry;
  std::optional<std::string> m_ebook_key;
  registry::KeyScope m_scope;
  std::vector<std::string> m_value_names;
};

}  // namespace quillet::objects
