/*
 * Asks the UI process for a class's members on first use and keeps the parsed table for later
 * lookups.
 */
#include "gtk/bridge/extension/member_tables.h"

#include <utility>

namespace quillet::bridge::extension {

std::string FoldName(const char* name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

const ClassInfo* MemberTables::Get(uint32_t class_id, Connection& connection) {
  auto found = m_classes.find(class_id);
  if (found != m_classes.end()) return &found->second;
  wire::Writer w;
  w.u8(static_cast<uint8_t>(wire::Op::ClassInfo)).u32(class_id);
  std::string body;
  if (!connection.RoundTrip(w, body)) return nullptr;
  wire::Reader r(body);
  if (r.u8() != 1) return nullptr;
  ClassInfo info;
  for (uint32_t n = r.u32(), i = 0; i < n && r.ok(); ++i) {
    std::string name = FoldName(r.text().c_str());
    MemberRow row{r.i32(), 0, true};
    uint8_t k = r.u8();
    row.argc = r.u8();
    // Rows whose names fold alike share one entry: "Title" with kind 2 and "title" with kind 3
    // fill its get and put.
    MemberRows& rows = info[name];
    (k == 1 ? rows.method : k == 2 ? rows.get : rows.put) = row;
  }
  // A reply cut short is dropped whole and not kept, so the next lookup asks again.
  if (!r.ok()) return nullptr;
  return &m_classes.emplace(class_id, std::move(info)).first->second;
}

}  // namespace quillet::bridge::extension
