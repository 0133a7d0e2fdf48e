// Conversions of script values to the argument types of script members.
#include "core/scripting/script_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quillet::scripting {
namespace {

Error mismatch() { return make_error(ErrorCode::Invalid, "Type mismatch"); }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

Result<double> parse_number(std::string_view text) {
  text = trim_blanks(text);
  if (text.empty()) return mismatch();
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number must fill the whole trimmed text: "12" passes, while "12px" and "+5" (from_chars
  // takes no plus sign) are mismatches, as is a number too large for a double.
  if (ec != std::errc() || end != text.data() + text.size()) return mismatch();
  return v;
}

Result<int32_t> round_to_int(double d) {
  // from_chars accepts "inf" and "nan", so text can bring non-finite values here; casting one to
  // int32_t would be undefined.
  if (!std::isfinite(d)) return mismatch();
  // In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  double r = std::nearbyint(d);
  // Tested after rounding, so 2147483647.4 still fits while 2147483647.5 rounds up to 2147483648
  // and overflows.
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
    return make_error(ErrorCode::Invalid, "Overflow");
  return static_cast<int32_t>(r);
}

}  // namespace

Result<std::string> ToText(const ScriptValue& value) {
  switch (value.type()) {
    case ScriptValue::Type::Empty: return std::string();
    case ScriptValue::Type::Bool: return std::string(value.as_bool() ? "true" : "false");
    case ScriptValue::Type::Int: return std::to_string(value.as_int());
    case ScriptValue::Type::Double: {
      // The shortest text that reads back as the same number.
      char buf[40];
      // 0.25 fails at one digit, as "0.2" reads back differently, and stops at two. Seventeen
      // digits are enough for any finite double; NaN never equals itself, so it runs the loop to
      // its end.
      for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value.as_double());
        double back = 0;
        std::from_chars(buf, buf + std::char_traits<char>::length(buf), back);
        if (back == value.as_double()) break;
      }
      return std::string(buf);
    }
    case ScriptValue::Type::Text: return value.as_text();
    case ScriptValue::Type::Object: return mismatch();
  }
  return mismatch();
}

Result<double> ToDouble(const ScriptValue& value) {
  switch (value.type()) {
    case ScriptValue::Type::Empty: return 0.0;
    case ScriptValue::Type::Bool: return value.as_bool() ? 1.0 : 0.0;
    case ScriptValue::Type::Int: return static_cast<double>(value.as_int());
    case ScriptValue::Type::Double: return value.as_double();
    case ScriptValue::Type::Text: return parse_number(value.as_text());
    case ScriptValue::Type::Object: return mismatch();
  }
  return mismatch();
}

Result<int32_t> ToInt(const ScriptValue& value) {
  if (value.type() == ScriptValue::Type::Int) return value.as_int();
  // A double holds every int32_t exactly, so the detour loses nothing; the text "7.6" becomes 8.
  auto d = ToDouble(value);
  if (!d) return d.error();
  return round_to_int(*d);
}

Result<bool> ToBool(const ScriptValue& value) {
  switch (value.type()) {
    case ScriptValue::Type::Empty: return false;
    case ScriptValue::Type::Bool: return value.as_bool();
    case ScriptValue::Type::Int: return value.as_int() != 0;
    case ScriptValue::Type::Double: return value.as_double() != 0.0;
    case ScriptValue::Type::Text: {
      std::string_view t = trim_blanks(value.as_text());
      // Setting bit 0x20 folds ASCII capitals to lower case, so "TRUE" and "True" match too.
      if (t.size() == 4 && (t[0] | 0x20) == 't' && (t[1] | 0x20) == 'r' && (t[2] | 0x20) == 'u' && (t[3] | 0x20) == 'e')
        return true;
      if (t.size() == 5 && (t[0] | 0x20) == 'f' && (t[1] | 0x20) == 'a' && (t[2] | 0x20) == 'l' &&
          (t[3] | 0x20) == 's' && (t[4] | 0x20) == 'e')
        return false;
      // Other text counts by its number: "0" is false, "2" is true, and blank text is a mismatch
      // although an Empty value is false.
      auto d = parse_number(t);
      if (!d) return d.error();
      return *d != 0.0;
    }
    case ScriptValue::Type::Object: return mismatch();
  }
  return mismatch();
}

}  // namespace quillet::scripting
