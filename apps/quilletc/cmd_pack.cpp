/*
 * Builds an eBook by stacking three parts in one temporary file: the viewer stub, a container
 * trailer and the archive made from a folder. cmd_pack reads the options and owns the temporary
 * file, and pack fills it in a fixed order: stub, placeholder trailer, archive, then signing. Each
 * step works on what the one before it left in the file, so they cannot be swapped. The file takes
 * the output name through Commit only after pack has succeeded.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "apps/quilletc/commands.h"
#include "core/archive/container.h"
#include "core/archive/writer.h"
#include "core/base/file.h"
#include "core/base/pending_file.h"
#include "core/compiler/compiler_archive.h"

namespace quillet::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: quilletc pack DIR OUT [--stub FILE] [--level N]\n"
    "Packs the folder DIR into the eBook OUT: the viewer stub (FILE; by default the viewer that\n"
    "quilletc carries, else the ebook program beside quilletc), the container trailer and the\n"
    "archive with its search index. OUT appears only when the whole book was written. --level sets\n"
    "the deflate level of the pages (1 to 12, default 8); other files that deflate well and the\n"
    "search index take two levels more.\n";

// Copies by explicit offsets through a buffer of 1 MiB. A short read is fine, because `at` moves
// on by the bytes actually read, and a read of zero bytes marks the end of the stub.
Status copy_stub(const std::string& stub, const std::string& to) {
  auto in = base::File::Open(stub, base::FileMode::Read);
  if (!in) return in.error();
  auto out = base::File::Open(to, base::FileMode::ReadWrite);
  if (!out) return out.error();
  Bytes buf(size_t{1} << 20);
  for (uint64_t at = 0;;) {
    auto got = in->ReadSomeAt(at, buf);
    if (!got) return got.error();
    if (*got == 0) return {};
    QUILLET_TRY(out->WriteAt(at, ByteView(buf.data(), *got)));
    at += *got;
  }
}

// Writes the viewer stub to `to`: the named file, else the viewer carried in quilletc's own
// archive (as compiled books get it), else the ebook program beside quilletc.
Status write_stub(const std::optional<std::string>& stub, const std::string& to) {
  // A named stub is final: if it cannot be copied, the error is returned and neither of the other
  // sources is tried.
  if (stub) return copy_stub(*stub, to);
  // Once quilletc's own archive opens, the result of ExtractTo is returned as it is, failure
  // included. The program beside quilletc is tried only when that archive does not open.
  if (auto own = compiler::CompilerArchive::OpenSelf()) return own->ExtractTo(compiler::kStubEntry, to);
  const std::string beside = program_dir() + "/ebook";
  // Testing for read access first lets the error explain the choices and name --stub, where a
  // failed open in copy_stub would not.
  if (::access(beside.c_str(), R_OK) != 0)
    return make_error(ErrorCode::NotFound,
                      "no viewer stub: quilletc carries none and no ebook program is beside it; "
                      "name one with --stub FILE");
  return copy_stub(beside, to);
}

Result<archive::BuildStats> pack(const std::string& dir, const std::optional<std::string>& stub,
                                 const std::string& temp, std::optional<int> level) {
  QUILLET_TRY(write_stub(stub, temp));
  // A stub that already carries a container would hide the new one: readers take the first trailer.
  auto existing = archive::FindContainer(temp);
  if (!existing) return existing.error();
  if (existing->state != archive::ContainerState::None)
    return make_error(ErrorCode::Invalid, "the stub already carries a container; name the plain viewer program",
                      stub.value_or("the carried viewer"));
  // The trailer goes in ahead of the archive, before the archive's content is known, so it starts
  // as a placeholder. What this call returns is kept for SignContainer at the end.
  auto trailer = archive::AppendPlaceholderTrailer(temp);
  if (!trailer) return trailer.error();
  archive::BuildProgress progress;
  // When stderr is not a terminal, progress stays an empty function and is passed on as such, so
  // logs and pipes get no progress lines.
  if (::isatty(STDERR_FILENO))
    progress = [](const archive::PackProgress& p) {
      const bool last = p.files_done == p.files_total;
      // Output is limited to each 64th file and the last one; with 130 files the counts shown are
      // 64, 128 and 130. The carriage return rewrites the same line, and the last file ends it
      // with a line break.
      if (last || p.files_done % 64 == 0)
        std::fprintf(stderr, "\rpacking %llu/%llu files, %.1f of %.1f MB", (unsigned long long)p.files_done,
                     (unsigned long long)p.files_total, p.bytes_done / 1e6, p.bytes_total / 1e6);
      if (last) std::fprintf(stderr, "\n");
    };
  archive::BuildStats stats;
  {
    // The writer lives only within this block, so it is destroyed before SignContainer works on
    // the same file. The figures are copied out to stats because built goes with it.
    auto writer = archive::ArchiveWriter::OpenAppend(temp);
    if (!writer) return writer.error();
    if (level) (*writer)->SetLevel(*level);
    auto built = (*writer)->BuildFrom(dir, progress);
    if (!built) return built.error();
    stats = *built;
  }
  // Signing has to come last, when the archive stands complete behind the trailer; anything
  // written afterwards would not be covered.
  QUILLET_TRY(archive::SignContainer(temp, *trailer));
  return stats;
}

}  // namespace

int cmd_pack(const Args& args) {
  auto parsed = parse_args(args, {"--stub", "--level"}, kUsage);
  if (!parsed) return kExitUsage;
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;
  if (parsed->positional.size() != 2) return usage_error(kUsage);
  const std::string& dir = parsed->positional[0];
  const std::string& out = parsed->positional[1];

  std::optional<std::string> stub;
  if (auto given = parsed->option("--stub")) stub = *given;

  std::optional<int> level;
  if (auto text = parsed->option("--level")) {
    char* end = nullptr;
    long value = std::strtol(text->c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "9x" fails on the rest and an empty
    // text on end not having moved. A number too large for long is clamped and then fails the
    // range test, which is made before the cast to int.
    if (end == text->c_str() || *end != '\0' || value < 1 || value > 12) return usage_error(kUsage);
    level = static_cast<int>(value);
  }

  auto started = std::chrono::steady_clock::now();
  base::PendingFile temp;
  // The book grows under a temporary name made for `out`. When pack fails, the command returns
  // without Commit, so `out` does not receive a half-written book.
  if (auto made = temp.Create(out); !made) return fail(made.error());
  auto stats = pack(dir, stub, temp.path(), level);
  if (!stats) return fail(stats.error());
  if (auto done = temp.Commit(out); !done) return fail(done.error());
  // The time is taken after Commit and so includes putting the file in place. steady_clock is not
  // affected when the system time is changed meanwhile.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s: %llu files, %llu pages, %llu words, %llu bytes in, %llu bytes out, %.2f s\n", out.c_str(),
              (unsigned long long)stats->files, (unsigned long long)stats->pages, (unsigned long long)stats->words,
              (unsigned long long)stats->bytes_in, (unsigned long long)stats->bytes_out, seconds);
  return kExitOk;
}

}  // namespace quillet::cli
