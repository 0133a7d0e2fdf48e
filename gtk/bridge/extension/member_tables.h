// The member tables of the native classes, asked of the UI process once per class and kept: which
// names a script object answers, and as method, property read or property write.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "gtk/bridge/extension/connection.h"

namespace quillet::bridge::extension {

struct MemberRow {
  int32_t dispid = 0;
  uint8_t argc = 0;
  bool present = false;
};
struct MemberRows {
  MemberRow method, get, put;
};
// By member name, folded to lower case: script names match in any case.
using ClassInfo = std::unordered_map<std::string, MemberRows>;

// A member name as ClassInfo keys it.
std::string FoldName(const char* name);

class MemberTables {
 public:
  // The table of a class, asked for over `connection` the first time; null when it cannot be had.
  const ClassInfo* Get(uint32_t class_id, Connection& connection);

 private:
  std::unordered_map<uint32_t, ClassInfo> m_classes;
};

}  // namespace quillet::bridge::extension
