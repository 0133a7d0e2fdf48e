// SharedRegistry: a hierarchical key and value store (one SQLite file per root hive) and the
// registry routines the programs and the Registry script object use.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/endian.h"
#include "core/base/result.h"

namespace quillet::registry {

enum class RootKey { None = 0, ClassesRoot, CurrentUser, LocalMachine, Users, PerformanceData, CurrentConfig, DynData };

// "HKCU", "hklm", "xxLM"...: upper-cased, the third character decides (and for "C" the fourth);
// shorter texts and other letters give RootKey::None.
RootKey RootKeyFromName(std::string_view name);
// The file name (without folder) of a root's database: "hkcu.db" and so on; "" for None.
std::string_view RootFileName(RootKey root);

// The form in which the store compares key paths: the non-empty "\"-separated parts, A to Z folded
// to lower case. Two paths name the same key exactly when their forms are equal.
std::vector<std::string> CanonicalKeyParts(std::string_view key);

enum class ValueType : int32_t { String = 1, ExpandString = 2, Binary = 3, DWord = 4 };

struct RegValue {
  ValueType type = ValueType::String;
  Bytes data;
};

// Where each root's database lives. The current user's file is created on first write; the
// other roots' files are only opened, and when the user may not write them every write routine
// treats their keys as not openable with all access rights.
struct RegistryLocations {
  std::string user_dir;    // folder of hkcu.db, created 0700 when missing
  std::string system_dir;  // folder of the other roots' files
  // $XDG_CONFIG_HOME/quillet/registry (or ~/.config/quillet/registry) and /etc/quillet/registry.
  static RegistryLocations Default();
};

// One accessor per process (Instance), or one per test. Every routine opens what it needs, acts
// in one transaction and leaves nothing locked, so several processes can share the files: the
// databases run in WAL mode with a busy timeout, and writes take the write lock up front.
// Key paths use "\" separators, ignore empty parts, and compare ASCII letters without case, as do
// value names. Not thread-safe: the UI thread uses it.
class SharedRegistry {
 public:
  explicit SharedRegistry(RegistryLocations locations);
  ~SharedRegistry();
  SharedRegistry(const SharedRegistry&) = delete;
  SharedRegistry& operator=(const SharedRegistry&) = delete;

  static SharedRegistry& Instance();

  // Reading routines. A key that does not open reads as "", 0, false or the default.
  Result<std::string> ReadRegString(RootKey root, std::string_view key, std::string_view name);
  Result<bool> ReadRegBool(RootKey root, std::string_view key, std::string_view name, bool default_value);
  Result<int32_t> ReadRegInt(RootKey root, std::string_view key, std::string_view name);
  bool RegKeyPresent(RootKey root, std::string_view key);
  bool RegValuePresent(RootKey root, std::string_view key, std::string_view name);

  // Writing routines: the key must exist and be writable (it is never created); the result is
  // whether it was. A refused write of an open key fails with "Failed to set data for '<name>'",
  // and so does every write while the current user's own store cannot be written (a read-only or
  // damaged file): that store is meant to be writable, so this is a failure and never "the key
  // did not open". Another root's store that the user may not write still reads as a key without
  // full access (false, nothing reported). The failure log hears the store's own reason.
  Result<bool> WriteRegString(RootKey root, std::string_view key, std::string_view name, std::string_view value);
  Result<bool> WriteRegExpandString(RootKey root, std::string_view key, std::string_view name, std::string_view value);
  Result<bool> WriteRegBool(RootKey root, std::string_view key, std::string_view name, bool value);
  // Keeps a binary value binary (4 bytes) and leaves a text value untouched.
  Result<bool> WriteRegInt(RootKey root, std::string_view key, std::string_view name, int32_t value);
  // Stores any value as it is; used by the programs for their own settings.
  Result<bool> WriteRegValue(RootKey root, std::string_view key, std::string_view name, const RegValue& value);
  std::optional<RegValue> ReadRegValue(RootKey root, std::string_view key, std::string_view name);

  // Creates the key and its missing parents; fails with "Failed to create key <key>".
  Result<bool> EnsureRegKey(RootKey root, std::string_view key);
  // Whether the key exists and may be written.
  bool HasFullAccess(RootKey root, std::string_view key);
  // Value names of a key in the order they were first written; nullopt when the key does not open.
  std::optional<std::vector<std::string>> ValueNames(RootKey root, std::string_view key);
  // False when the key or value is not there; an error when the store fails (as writes do).
  Result<bool> DeleteValue(RootKey root, std::string_view key, std::string_view name);
  // Deletes a key with all its subkeys, unless it has subkeys and with_subkeys is false; false
  // when it is not there, an error when the store fails.
  Result<bool> DeleteKey(RootKey root, std::string_view key, bool with_subkeys);

  // Receives every failed write with the store's reason and the database file as context (the
  // programs send it to their crash log). Without one, failures are only returned.
  using FailureLog = std::function<void(const Error&)>;
  void SetFailureLog(FailureLog log) { m_failure_log = std::move(log); }

  class Hive;

 private:
  Hive* hive(RootKey root, bool for_writing);
  // The hive a write goes to: nullptr when another root's store may not be written (the key
  // does not open); an error, logged, when the current user's store cannot be written.
  Result<Hive*> writable_hive(RootKey root, const std::string& failure);
  // Logs why `failure` happened and returns it as the page's error.
  Error failed(RootKey root, const std::string& failure, const std::string& reason);
  std::string path_of(RootKey root) const;

  RegistryLocations m_locations;
  std::map<RootKey, std::unique_ptr<Hive>> m_hives;
  std::string m_open_problem;  // why the last hive did not open
  FailureLog m_failure_log;
};

}  // namespace quillet::registry
