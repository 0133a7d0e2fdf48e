// Opening a book: the container lookup in a program file and the archive behind its trailer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/archive/container.h"
#include "core/archive/reader.h"
#include "core/base/result.h"

namespace quillet::archive {

enum class BookState {
  NoContainer,        // no trailer: a bare program
  DamagedContainer,   // a trailer whose covered length or check value is wrong
  UnreadableArchive,  // a sound trailer, but the archive's lists or table behind it cannot be read
  Opened,             // the archive is open; its Status() tells whether its version is known
};

struct Book {
  BookState state = BookState::NoContainer;
  uint64_t trailer_offset = 0;             // every state but NoContainer
  Error damage;                            // DamagedContainer and UnreadableArchive: why
  std::unique_ptr<ArchiveReader> archive;  // Opened
};

// Finds the container of the program file at `path`, checked as `check` says, and opens the
// archive behind a sound one. An error only when the file cannot be opened or read for the lookup.
Result<Book> OpenBook(const std::string& path, ContainerCheck check = ContainerCheck::Whole);

}  // namespace quillet::archive
