// Result<T>: a value or an Error, the way every core operation reports failure.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace quillet {

enum class ErrorCode {
  Io,           // the operating system refused a file operation
  Format,       // bytes that are not what the format says (magic, version, layout)
  Corrupt,      // a damaged block, offset or length
  TooLarge,     // more than the format or a sane allocation can hold
  Invalid,      // a bad argument or input value
  NotFound,     // a file or folder that does not exist where it is needed
  Unsupported,  // a request the program does not handle
};

struct Error {
  ErrorCode code = ErrorCode::Invalid;
  std::string message;  // one sentence for a person
  std::string context;  // path, offset or step it concerns; may be empty

  std::string describe() const { return context.empty() ? message : context + ": " + message; }
};

inline Error make_error(ErrorCode code, std::string message, std::string context = {}) {
  return Error{code, std::move(message), std::move(context)};
}

// Shaped like std::expected so it can be swapped for it later.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return m_state.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & {
    assert(has_value());
    return std::get<0>(m_state);
  }
  const T& value() const& {
    assert(has_value());
    return std::get<0>(m_state);
  }
  T&& value() && {
    assert(has_value());
    return std::get<0>(std::move(m_state));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const {
    assert(!has_value());
    return std::get<1>(m_state);
  }

 private:
  std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : m_error(std::move(error)), m_failed(true) {}

  bool has_value() const { return !m_failed; }
  explicit operator bool() const { return has_value(); }
  const Error& error() const {
    assert(m_failed);
    return m_error;
  }

 private:
  Error m_error;
  bool m_failed = false;
};

using Status = Result<void>;

}  // namespace quillet

// Propagates the error of an expression of type Result<...> from the enclosing function.
#define QUILLET_TRY(expr)                                         \
  do {                                                            \
    auto quillet_try_result_ = (expr);                            \
    if (!quillet_try_result_) return quillet_try_result_.error(); \
  } while (0)
