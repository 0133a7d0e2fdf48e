// Opens the compiler's own archive and copies its entries out to files.
#include "core/compiler/compiler_archive.h"

#include <fcntl.h>

#include "core/archive/container.h"
#include "core/archive/format.h"
#include "core/base/file.h"

namespace quillet::compiler {

Result<CompilerArchive> CompilerArchive::Open(const std::string& program_path) {
  auto trailer = archive::FindContainer(program_path);
  if (!trailer) return trailer.error();
  if (*trailer == archive::kNoContainer) {
    return make_error(ErrorCode::NotFound, "the program carries no archive", program_path);
  }
  if (*trailer < 0) return make_error(ErrorCode::Corrupt, "the program's archive is damaged", program_path);
  auto arch = archive::TFileArch::OpenRead(program_path, static_cast<uint64_t>(*trailer) + format::kTrailerSize);
  if (!arch) return arch.error();
  if ((*arch)->Status() != archive::ArchiveStatus::Ok) {
    return make_error(ErrorCode::Format, "the program's archive has an unknown format", program_path);
  }
  return CompilerArchive(program_path, std::move(*arch));
}

Result<CompilerArchive> CompilerArchive::OpenSelf() { return Open("/proc/self/exe"); }

Status CompilerArchive::ExtractTo(std::string_view entry, const std::string& destination) {
  if (!m_arch->FindEntry(entry)) {
    return make_error(ErrorCode::NotFound, "the compiler's archive lacks the entry " + std::string(entry),
                      m_program_path);
  }
  auto bytes = m_arch->Extract(entry);
  if (!bytes) return bytes.error();
  auto file = base::File::Open(destination, base::FileMode::Create);
  if (!file) return file.error();
  QUILLET_TRY(file->Truncate(0));
  QUILLET_TRY(file->WriteAt(0, *bytes));
  return {};
}

}  // namespace quillet::compiler
