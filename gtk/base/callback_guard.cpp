// Process-wide reporter for exceptions caught at the GLib boundary.
#include "gtk/base/callback_guard.h"

#include <atomic>
#include <cstdio>

namespace quillet::gtkutil {
namespace {

// Holds one process-wide reporter, stderr at first, that guarded callbacks call through
// report_exception.
void report_to_stderr(const char* where, std::exception_ptr error) noexcept {
  const char* what = "unknown exception";
  try {
    // Rethrowing a null pointer is undefined, so null keeps the default text.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  std::fprintf(stderr, "quillet: exception in %s: %s\n", where, what);
}

std::atomic<ExceptionReporter> g_reporter{&report_to_stderr};

}  // namespace

void set_exception_reporter(ExceptionReporter reporter) noexcept {
  // Null restores the stderr reporter, so the stored pointer is never null and report_exception
  // calls it unchecked.
  g_reporter.store(reporter ? reporter : &report_to_stderr);
}

void report_exception(const char* where, std::exception_ptr error) noexcept { g_reporter.load()(where, error); }

}  // namespace quillet::gtkutil
