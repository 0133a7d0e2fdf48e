// Crash log: records exceptions that reach GLib, uncaught exceptions and fatal signals, each with a
// backtrace, appended to a log file beside the program.
#pragma once

#include <exception>
#include <string>

#include "core/base/result.h"

namespace quillet::gtkutil {

// The log path for a program: its path with the extension replaced by ".log".
std::string CrashLogPathFor(const std::string& exe_path);

// Installs the handlers for the rest of the process: std::terminate, SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, the GTK layer's callback guard, and the registry's failed writes. Entries are
// appended; nothing is shown.
void InstallCrashLog(const std::string& log_path);

// Appends one entry for an exception that was caught and survived (the program goes on).
void LogException(const char* where, std::exception_ptr error) noexcept;

// Appends one entry for a failure that was reported as an error value (the program goes on).
void LogFailure(const char* where, const Error& error) noexcept;

}  // namespace quillet::gtkutil
