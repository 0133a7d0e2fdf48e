// Crash log: records exceptions that reach GLib, uncaught exceptions and fatal signals, each with a
// backtrace, appended to a log file beside the program.
#include "gtk/base/crash_log.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <typeinfo>

#include "core/registry/reg_proc.h"
#include "gtk/base/callback_guard.h"

namespace quillet::gtkutil {
namespace {

// Fixed storage so the signal handler needs no allocation.
char g_log_path[4096] = {};
constexpr int kMaxFrames = 64;

// write() may accept only part of the text, so the loop goes on with the rest; an error drops what
// remains.
void write_all(int fd, const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}
void write_text(int fd, const char* text) { write_all(fd, text, std::strlen(text)); }

// O_APPEND puts each write at the current end of the file, so earlier entries stay. Without an
// installed path the result is -1 and callers write nothing.
int open_log() { return g_log_path[0] ? ::open(g_log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1; }

// "2026-12-15 03:26:17" in local time; not async-signal-safe, so only used outside signals.
void write_timestamp(int fd) {
  char stamp[32] = "unknown time";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  write_text(fd, stamp);
}

// `skip` drops the innermost frames, counted from write_stack itself: 1 hides this function, 2 its
// caller as well. Frames beyond kMaxFrames are cut off at the outer end.
void write_stack(int fd, int skip) {
  void* frames[kMaxFrames];
  int count = backtrace(frames, kMaxFrames);
  write_text(fd, "Call stack: \n");
  // Writes straight to the descriptor; backtrace_symbols would allocate, which the signal handler
  // must not do.
  if (count > skip) backtrace_symbols_fd(frames + skip, count - skip, fd);
}

std::string exception_class(std::exception_ptr error, std::string& message) {
  std::string name = "unknown exception";
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message = e.what();
    // std::exception is polymorphic, so typeid gives the class actually thrown, in mangled form.
    name = typeid(e).name();
  } catch (...) {
    // Reached for types outside std::exception: a thrown int has the name "i", which demangles to
    // "int". `message` stays empty.
    if (auto* type = abi::__cxa_current_exception_type()) name = type->name();
  }
  int status = 0;
  char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  // "unknown exception" is no mangled name, so demangling fails and the text is kept. The buffer
  // comes from malloc, hence the free below.
  if (status == 0 && readable) name = readable;
  std::free(readable);
  return name;
}

void write_entry(const char* where, std::exception_ptr error, int skip) {
  int fd = open_log();
  if (fd < 0) return;
  std::string message;
  std::string name = exception_class(error, message);
  void* here[2];
  int depth = backtrace(here, 2);
  char address[32] = "";
  std::snprintf(address, sizeof address, "%p", depth > 1 ? here[1] : nullptr);
  write_timestamp(fd);
  std::string head = " " + name + " at " + address + " in " + where + "\nMessage: " + message + "\n";
  write_text(fd, head.c_str());
  write_stack(fd, skip);
  write_text(fd, "\n");
  ::close(fd);
}

void on_terminate() {
  write_entry("uncaught exception", std::current_exception(), 1);
  // Without this reset, abort() would enter on_fatal_signal and log the same failure twice.
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
  }
  return "signal";
}

// "YYYY-MM-DD HH:MM:SS UTC" from time(), formatted by hand: localtime and stdio are not
// async-signal-safe.
void write_signal_time(int fd) {
  long long t = static_cast<long long>(std::time(nullptr));
  long long days = t / 86400, rest = t % 86400;
  // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
  long long z = days + 719468, era = z / 146097, doe = z - era * 146097;
  // An era is 400 years or 146097 days, and years start on 1 March so that a leap day comes last.
  // For 2000-02-29, days is 11016, era 4 and doe 146096, which gives yoe 399.
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // In the example doy is 365, the last day of a leap year, and mp, the month counted from March,
  // is 11.
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  // Here day = 365 - 337 + 1 = 29 and month = 11 - 9 = 2.
  long long day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year begun the March before, so they add one: 399 + 1600 +
  // 1 = 2000.
  long long year = yoe + era * 400 + (month <= 2);
  char out[32];
  long long fields[] = {year, month, day, rest / 3600, rest / 60 % 60, rest % 60};
  const char separators[] = {'-', '-', ' ', ':', ':', ' '};
  int n = 0;
  for (int i = 0; i < 6; ++i) {
    int width = i == 0 ? 4 : 2;
    // Digits go out highest first with leading zeros: month 7 gives 7 / 10 = 0, then 7, so "07".
    for (int d = width - 1; d >= 0; --d) {
      long long v = fields[i];
      for (int k = 0; k < d; ++k) v /= 10;
      out[n++] = static_cast<char>('0' + v % 10);
    }
    if (i < 5) out[n++] = separators[i];
  }
  out[n] = '\0';
  write_text(fd, out);
  write_text(fd, " UTC");
}

// Async-signal-safe apart from backtrace(), which is primed in InstallCrashLog so that it does not
// load libgcc inside the handler.
void on_fatal_signal(int sig, siginfo_t* info, void*) {
  int fd = open_log();
  if (fd >= 0) {
    char line[96];
    // Formatting integers by hand keeps the handler free of stdio.
    auto put_hex = [&](uintptr_t value, char* out) {
      const char* digits = "0123456789abcdef";
      char buffer[2 + 2 * sizeof(uintptr_t) + 1];
      int n = 0;
      // The body runs at least once, so a null address prints as "0x0". Digits arrive lowest first
      // and are copied out in reverse.
      do {
        buffer[n++] = digits[value & 0xF];
        value >>= 4;
      } while (value);
      *out++ = '0';
      *out++ = 'x';
      while (n) *out++ = buffer[--n];
      *out = '\0';
    };
    write_signal_time(fd);
    write_text(fd, " fatal signal ");
    write_text(fd, signal_name(sig));
    // For SIGSEGV and SIGBUS si_addr is the memory address that faulted, for SIGILL and SIGFPE
    // that of the instruction.
    put_hex(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), line);
    write_text(fd, " at ");
    write_text(fd, line);
    write_text(fd, "\nMessage: the program received a fatal signal\n");
    write_stack(fd, 1);
    write_text(fd, "\n");
    ::close(fd);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void report_from_guard(const char* where, std::exception_ptr error) noexcept { LogException(where, error); }

}  // namespace

// Only a dot inside the file name counts: "/opt/app.bin" gives "/opt/app.log", but "/opt/v1.2/app"
// and "/opt/.app" just get ".log" appended.
std::string CrashLogPathFor(const std::string& exe_path) {
  size_t slash = exe_path.rfind('/');
  size_t dot = exe_path.rfind('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
                         ? exe_path.substr(0, dot)
                         : exe_path;
  return base + ".log";
}

void InstallCrashLog(const std::string& log_path) {
  // Set before any handler is installed, since they all read it. A path over 4095 characters is
  // truncated.
  std::snprintf(g_log_path, sizeof g_log_path, "%s", log_path.c_str());
  void* prime[1];
  backtrace(prime, 1);
  std::set_terminate(&on_terminate);
  struct sigaction action {};
  action.sa_sigaction = &on_fatal_signal;
  // SA_SIGINFO selects the three-argument handler. SA_RESETHAND restores the default action on
  // entry, so the same signal raised while logging ends the process instead of logging again.
  action.sa_flags = SA_SIGINFO | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) sigaction(sig, &action, nullptr);
  set_exception_reporter(&report_from_guard);
  // A page is told only that its registry write failed; the log keeps the store's reason.
  registry::SharedRegistry::Instance().SetFailureLog([](const Error& error) { LogFailure("Registry", error); });
}

void LogException(const char* where, std::exception_ptr error) noexcept {
  try {
    // Building the entry allocates and may throw; leaving a noexcept function that way would call
    // std::terminate, so a failed entry is dropped.
    write_entry(where, error, 2);
  } catch (...) {
  }
}

void LogFailure(const char* where, const Error& error) noexcept {
  try {
    // Wrapping the error lets it share the exception path: the entry names std::runtime_error, and
    // its stack shows where the failure was reported.
    LogException(where, std::make_exception_ptr(std::runtime_error(error.describe())));
  } catch (...) {
  }
}

}  // namespace quillet::gtkutil
