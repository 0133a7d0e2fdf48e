// Opens the compiler's own archive and copies its entries out to files.
#include "core/compiler/compiler_archive.h"

#include <fcntl.h>

#include "core/archive/book.h"
#include "core/base/file.h"

namespace quillet::compiler {

// Opens the archive behind a program file and copies single entries out of it. Each state of the
// container other than Opened becomes an error here, and so does an archive whose status is not
// Ok, so a CompilerArchive that exists has passed these tests and ExtractTo can use its reader
// without repeating them.
Result<CompilerArchive> CompilerArchive::Open(const std::string& program_path) {
  auto book = archive::OpenBook(program_path);
  if (!book) return book.error();
  switch (book->state) {
    case archive::BookState::NoContainer:
      return make_error(ErrorCode::NotFound, "the program carries no archive", program_path);
    case archive::BookState::DamagedContainer:
      return make_error(ErrorCode::Corrupt, "the program's archive is damaged", program_path);
    case archive::BookState::UnreadableArchive: return book->damage;
    case archive::BookState::Opened: break;
  }
  if (book->archive->Status() != archive::ArchiveStatus::Ok) {
    return make_error(ErrorCode::Format, "the program's archive has an unknown format", program_path);
  }
  return CompilerArchive(program_path, std::move(book->archive));
}

Result<CompilerArchive> CompilerArchive::OpenSelf() { return Open("/proc/self/exe"); }

Status CompilerArchive::ExtractTo(std::string_view entry, const std::string& destination) {
  if (!m_arch->FindEntry(entry)) {
    return make_error(ErrorCode::NotFound, "the compiler's archive lacks the entry " + std::string(entry),
                      m_program_path);
  }
  // The entry is read whole before the destination is opened, so a failed extraction leaves an
  // existing file there untouched.
  auto bytes = m_arch->Extract(entry);
  if (!bytes) return bytes.error();
  auto file = base::File::Open(destination, base::FileMode::Create);
  if (!file) return file.error();
  // The destination may already exist and be longer than the entry; without the cut its old tail
  // would follow the new bytes.
  QUILLET_TRY(file->Truncate(0));
  QUILLET_TRY(file->WriteAt(0, *bytes));
  return {};
}

}  // namespace quillet::compiler
