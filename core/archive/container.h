// Finding, verifying and sealing the container trailer that stands between a program and its archive.
#pragma once

#include <cstdint>
#include <string>

#include "core/archive/format.h"
#include "core/base/result.h"

namespace quillet::archive {

// How much of the container a lookup checks once it has found the first trailer.
enum class ContainerCheck {
  // The covered length and the check value over every byte but the trailer's own.
  Whole,
  // Only the covered length (a cut or lengthened file): for readers that need a few entries of a
  // large book at once and meet damage in what they read as block and table errors.
  Length,
};

enum class ContainerState {
  None,     // no trailer in the file: a bare program
  Damaged,  // a trailer whose covered length or check value is wrong
  Sound,    // a trailer that passed the check asked for
};

struct Container {
  ContainerState state = ContainerState::None;
  uint64_t trailer_offset = 0;  // Damaged and Sound: where the first trailer starts
  std::string damage;           // Damaged: what is wrong, in one sentence
  // The archive follows the trailer directly.
  uint64_t archive_start() const { return trailer_offset + format::kTrailerSize; }
};

// Looks for the first trailer behind the bytes every program starts with that has a byte of the
// file behind it, and checks it as `check` says. Reads the file once, front to back (up to the
// trailer for ContainerCheck::Length); an error only when the file cannot be opened or read.
Result<Container> FindContainer(const std::string& path, ContainerCheck check = ContainerCheck::Whole);

// Appends the 32-byte placeholder trailer to the file and returns its offset P. A file shorter
// than the bytes every reader skips before it looks for a trailer is refused: its book would be
// taken for a bare program.
Result<uint64_t> AppendPlaceholderTrailer(const std::string& path);

// Computes covered length and check value over every byte but the 32 at P and writes the trailer.
Status SignContainer(const std::string& path, uint64_t trailer_offset);

}  // namespace quillet::archive
