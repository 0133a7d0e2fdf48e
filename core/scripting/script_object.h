// ScriptObject: base of every object offered to page scripts, with its static member table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/base/result.h"
#include "core/scripting/script_value.h"

namespace quillet::scripting {

enum class MemberKind : uint8_t {
  Method = 1,  // called with arguments
  Get = 2,     // property read
  Put = 3,     // property write (one argument, the new value)
};

class ScriptObject;
using Thunk = Result<ScriptValue> (*)(ScriptObject& self, std::span<const ScriptValue> args);

// One row of a class's member table. The dispatcher checks args.size() == argc before it calls
// the thunk, so a thunk may index its arguments freely.
struct MemberInfo {
  std::string_view name;  // as scripts spell it; looked up ignoring letter case
  int32_t dispid;         // unique within the class
  MemberKind kind;
  uint8_t argc;
  Thunk thunk;
};

// Objects are owned by shared_ptr: the dispatcher's handle table holds one reference per handle
// a page holds, a root holds its cached sub-objects. An object may be destroyed on any later
// call into the bridge, never during one of its own members.
class ScriptObject {
 public:
  virtual ~ScriptObject() = default;
  virtual std::string_view ClassName() const = 0;
  virtual std::span<const MemberInfo> Members() const = 0;
};

namespace detail {

template <class T>
struct ArgFrom;
template <>
struct ArgFrom<std::string> {
  static Result<std::string> get(const ScriptValue& v) { return ToText(v); }
};
template <>
struct ArgFrom<int32_t> {
  static Result<int32_t> get(const ScriptValue& v) { return ToInt(v); }
};
template <>
struct ArgFrom<double> {
  static Result<double> get(const ScriptValue& v) { return ToDouble(v); }
};
template <>
struct ArgFrom<bool> {
  static Result<bool> get(const ScriptValue& v) { return ToBool(v); }
};
template <>
struct ArgFrom<ScriptValue> {
  static Result<ScriptValue> get(const ScriptValue& v) { return v; }
};

template <class R>
struct ResultTo;
template <>
struct ResultTo<Status> {
  static Result<ScriptValue> put(Status&& r) {
    if (!r) return r.error();
    return ScriptValue();
  }
};
template <class T>
struct ResultTo<Result<T>> {
  static Result<ScriptValue> put(Result<T>&& r) {
    if (!r) return r.error();
    return ScriptValue(std::move(*r));
  }
};

template <auto Method>
struct Binder;
template <class T, class R, class... Args, R (T::*Method)(Args...)>
struct Binder<Method> {
  static constexpr uint8_t kArgc = sizeof...(Args);
  static Result<ScriptValue> call(ScriptObject& self, std::span<const ScriptValue> args) {
    return call_at(static_cast<T&>(self), args, std::index_sequence_for<Args...>{});
  }
  template <size_t... I>
  static Result<ScriptValue> call_at(T& self, [[maybe_unused]] std::span<const ScriptValue> args,
                                     std::index_sequence<I...>) {
    std::tuple<Result<std::decay_t<Args>>...> converted{ArgFrom<std::decay_t<Args>>::get(args[I])...};
    Error failure;
    bool ok = true;
    ((ok = ok && check(std::get<I>(converted), failure)), ...);
    if (!ok) return failure;
    return ResultTo<R>::put((self.*Method)(std::move(*std::get<I>(converted))...));
  }
  template <class V>
  static bool check(const Result<V>& r, Error& failure) {
    if (r) return true;
    failure = r.error();
    return false;
  }
};

}  // namespace detail

// A member table row bound to a typed member function of T. Arguments are std::string, int32_t,
// double, bool or ScriptValue; the result is Status or Result<X> for X one of those or ObjectRef.
template <auto Method>
constexpr MemberInfo Member(std::string_view name, int32_t dispid, MemberKind kind) {
  return MemberInfo{name, dispid, kind, detail::Binder<Method>::kArgc, &detail::Binder<Method>::call};
}

}  // namespace quillet::scripting
