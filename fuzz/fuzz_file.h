// Puts a fuzz input into a file, for targets whose API reads files; memory-backed when possible.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quillet::fuzz {

// Writes the input to this process's scratch file and returns its path; empty on failure.
inline const std::string& write_input(const char* tag, const uint8_t* data, size_t size) {
  static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/quillet-fuzz-" + tag + "-" + std::to_string(::getpid());
  static const std::string none;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return none;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  ok = std::fclose(f) == 0 && ok;
  return ok ? path : none;
}

}  // namespace quillet::fuzz
