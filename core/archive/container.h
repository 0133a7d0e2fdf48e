// Finding, verifying and sealing the container trailer that stands between a program and its archive.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/result.h"

namespace quillet::archive {

inline constexpr int64_t kNoContainer = -1;       // no trailer in the file
inline constexpr int64_t kDamagedContainer = -2;  // a trailer whose length or check value is wrong

// Offset P of the valid trailer, kNoContainer or kDamagedContainer. Reads the file once, front to
// back; an error only when the file cannot be opened or read.
Result<int64_t> FindContainer(const std::string& path);

// Offset P of the first trailer, as FindContainer finds it, checking only that its covered length
// is the file's length less the trailer (a cut or lengthened file) but not the check value: for
// readers that need a few entries of a large book at once and meet damage in what they read as
// block and table errors. kNoContainer or kDamagedContainer as FindContainer.
Result<int64_t> LocateContainer(const std::string& path);

// Appends the 32-byte placeholder trailer to the file and returns its offset P. A file shorter
// than the bytes every reader skips before it looks for a trailer is refused: its book would be
// taken for a bare program.
Result<uint64_t> AppendPlaceholderTrailer(const std::string& path);

// Computes covered length and check value over every byte but the 32 at P and writes the trailer.
Status SignContainer(const std::string& path, uint64_t trailer_offset);

}  // namespace quillet::archive
