// ScriptValue: the values that pass between page scripts and script objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/base/result.h"

namespace quillet::scripting {

class ScriptObject;
using ObjectRef = std::shared_ptr<ScriptObject>;

// One value of a late-bound call: nothing (undefined/null), a boolean, a 32-bit integer, a
// floating-point number, a text or a script object.
class ScriptValue {
 public:
  enum class Type { Empty, Bool, Int, Double, Text, Object };

  ScriptValue() = default;
  ScriptValue(bool v) : m_v(v) {}
  ScriptValue(int32_t v) : m_v(v) {}
  ScriptValue(double v) : m_v(v) {}
  ScriptValue(std::string v) : m_v(std::move(v)) {}
  ScriptValue(const char* v) : m_v(std::string(v)) {}
  ScriptValue(ObjectRef v) : m_v(std::move(v)) {}

  Type type() const { return static_cast<Type>(m_v.index()); }
  bool is_empty() const { return type() == Type::Empty; }

  // Exact accessors; the caller checks type() first.
  bool as_bool() const { return std::get<bool>(m_v); }
  int32_t as_int() const { return std::get<int32_t>(m_v); }
  double as_double() const { return std::get<double>(m_v); }
  const std::string& as_text() const { return std::get<std::string>(m_v); }
  const ObjectRef& as_object() const { return std::get<ObjectRef>(m_v); }

  bool operator==(const ScriptValue&) const = default;

 private:
  std::variant<std::monostate, bool, int32_t, double, std::string, ObjectRef> m_v;
};

// Conversions used for member arguments, as late binding converts: empty reads as "", 0 or
// false; numbers and booleans convert to text and back; a text that is not a number, or an
// object where a plain value is wanted, fails with "Type mismatch".
Result<std::string> ToText(const ScriptValue& value);
Result<int32_t> ToInt(const ScriptValue& value);
Result<double> ToDouble(const ScriptValue& value);
Result<bool> ToBool(const ScriptValue& value);

}  // namespace quillet::scripting
