// CompilerArchive: the content archive the compiler carries behind its own program file, from
// which every book receives its viewer stub, init page and not-found page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/archive/reader.h"
#include "core/base/result.h"

namespace quillet::compiler {

// Entries every compiler archive holds.
inline constexpr std::string_view kInitPageEntry = "init\\init.html";
inline constexpr std::string_view kNotFoundPageEntry = "notexist\\notexist.html";
inline constexpr std::string_view kStubEntry = "stub\\stub.exe";

class CompilerArchive {
 public:
  // Finds and verifies the container behind `program_path` and opens its archive. A program
  // without a container, or with a damaged one, is an error.
  static Result<CompilerArchive> Open(const std::string& program_path);
  // The running program's own archive (/proc/self/exe).
  static Result<CompilerArchive> OpenSelf();

  // Writes the entry's bytes to `destination` (created or replaced). An entry the archive does
  // not hold is an error, so a broken archive never yields an empty stub or page.
  Status ExtractTo(std::string_view entry, const std::string& destination);

  const std::string& ProgramPath() const { return m_program_path; }

 private:
  CompilerArchive(std::string program_path, std::unique_ptr<archive::ArchiveReader> arch)
      : m_program_path(std::move(program_path)), m_arch(std::move(arch)) {}

  std::string m_program_path;
  std::unique_ptr<archive::ArchiveReader> m_arch;
};

}  // namespace quillet::compiler
