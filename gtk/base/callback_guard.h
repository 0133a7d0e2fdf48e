// Keeps C++ exceptions out of GLib: every signal handler and async callback of the GTK layer runs
// through guarded(), which hands an escaping exception to the process's reporter instead.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace quillet::gtkutil {

// Receives the place and the exception of a callback that threw. The default writes to stderr;
// programs install their crash log. Must not throw.
using ExceptionReporter = void (*)(const char* where, std::exception_ptr error) noexcept;
void set_exception_reporter(ExceptionReporter reporter) noexcept;
void report_exception(const char* where, std::exception_ptr error) noexcept;

// Runs fn(); when it throws, reports the exception and returns fallback.
template <class F, class R = std::invoke_result_t<F>>
R guarded(const char* where, F&& fn, R fallback = R()) noexcept {
  try {
    return std::forward<F>(fn)();
  } catch (...) {
    report_exception(where, std::current_exception());
    return fallback;
  }
}

template <class F>
void guarded_void(const char* where, F&& fn) noexcept {
  try {
    std::forward<F>(fn)();
  } catch (...) {
    report_exception(where, std::current_exception());
  }
}

}  // namespace quillet::gtkutil
