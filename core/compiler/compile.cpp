// The compile pipeline: staging folder, stub and icon, placeholder trailer, archive, seal.
#include "core/compiler/compile.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "core/archive/container.h"
#include "core/base/ascii.h"
#include "core/base/pending_file.h"
#include "core/compiler/book_config_writer.h"
#include "core/compiler/file_dir_procs.h"
#include "core/compiler/project_checks.h"
#include "core/compiler/staging.h"

namespace quillet::compiler {
namespace {

namespace fs = std::filesystem;

// Wraps a step's failure so that the error tells which step of the compile failed.
Error step_error(std::string_view step, const Error& cause) {
  return make_error(cause.code, cause.describe(), "compile step \"" + std::string(step) + "\"");
}

Error step_error(std::string_view step, std::string message, std::string path) {
  return step_error(step, make_error(ErrorCode::Io, std::move(message), std::move(path)));
}

// Removes a template's "preview.html" from its staged copy. Names are matched without regard to
// letter case, as the archive folds them and the book would otherwise carry the page.
void remove_preview_page(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (ascii_lower(entry.path().filename().string()) == "preview.html") fs::remove(entry.path(), ec);
  }
}

// Turns paths inside the compile's staging folder back into the author's paths they were copied
// from, so that an error names the file the author can fix.
class StagedPaths {
 public:
  StagedPaths(const std::string& staging, const ProjectPaths& paths) {
    m_pairs = {{staging + "eBook/", paths.book_dir},
               {staging + "ControlBar/", paths.control_bar_template},
               {staging + "Search/", paths.search_bar_template}};
  }

  std::string Unstage(std::string text) const {
    for (const auto& [staged, source] : m_pairs) {
      if (source.empty()) continue;
      for (size_t at = text.find(staged); at != std::string::npos; at = text.find(staged, at + source.size())) {
        text.replace(at, staged.size(), source);
      }
    }
    return text;
  }
  Error Unstage(Error error) const {
    error.message = Unstage(std::move(error.message));
    error.context = Unstage(std::move(error.context));
    return error;
  }

 private:
  std::vector<std::pair<std::string, std::string>> m_pairs;
};

}  // namespace

Result<CompileReport> Compile(const project::ProjectSnapshot& project, CompilerArchive& archive,
                              const IconReader& icons, const CompileProgress& progress) {
  auto report = [&progress](int percent) {
    if (progress) progress(percent);
  };
  report(0);
  const ProjectPaths paths = GetProjectPaths(project);
  auto staging = StagingFolder::Create(paths.staging_dir);
  if (!staging) return step_error("create the staging folder", staging.error());
  const std::string stage = staging->path();
  const StagedPaths staged(stage, paths);
  report(5);

  for (const char* sub : {"ControlBar", "Search", "eBook", "Data"}) {
    if (!ForceDirectories(stage + sub)) {
      return step_error("create the staging folders", "cannot create the folder", stage + sub);
    }
  }
  report(10);

  CompileReport result;
  result.output = paths.out_exe_file;
  const std::string& out_file = paths.out_exe_file;
  const std::string out_dir = fs::path(out_file).parent_path().string();
  if (!out_dir.empty() && !ForceDirectories(out_dir)) {
    return step_error("create the output folder", "cannot create the folder", out_dir);
  }

  // A book folder copied only in part would give a book with pages silently missing, so its copy
  // must be whole; the templates are taken as far as they get.
  if (auto copied = CopyTree(paths.book_dir, stage + "eBook"); !copied) {
    return step_error("copy the book folder", copied.error());
  }
  report(15);
  if (!paths.control_bar_template.empty()) CopyDirTree(paths.control_bar_template, stage + "ControlBar");
  remove_preview_page(stage + "ControlBar");
  report(20);
  if (!paths.search_bar_template.empty()) CopyDirTree(paths.search_bar_template, stage + "Search");
  remove_preview_page(stage + "Search");
  report(25);

  const BookPaths book{paths.book_dir, paths.start_page, paths.contents_dir, paths.contents_start_page};
  if (auto st = WriteBookConfig(project.params, book, stage + "Data/ebook.cfg"); !st) {
    return step_error("write the book configuration", st.error());
  }
  report(30);

  if (auto st = archive.ExtractTo(kInitPageEntry, stage + "Data/init.html"); !st) {
    return step_error("extract the init page", st.error());
  }
  if (auto st = archive.ExtractTo(kNotFoundPageEntry, stage + "Data/notexist.html"); !st) {
    return step_error("extract the not-found page", st.error());
  }

  base::PendingFile output;
  if (auto st = output.Create(out_file); !st) return step_error("create the output file", st.error());
  if (auto st = archive.ExtractTo(kStubEntry, output.path()); !st) {
    return step_error("extract the viewer stub", st.error());
  }
  // A one-character icon value means "no icon": the stub keeps its own.
  if (project.GetParam("Compiler", "IconFile").size() > 1) {
    auto picture = icons.ReadIcon(paths.icon_file);
    if (!picture)
      return step_error("make the book's icon",
                        make_error(picture.error().code, picture.error().message, paths.icon_file));
    auto outcome = WriteStubIcon(*picture, output.path());
    if (!outcome) return step_error("put the icon into the viewer stub", outcome.error());
    result.icon = *outcome;
  }
  report(35);

  auto trailer_at = archive::AppendPlaceholderTrailer(output.path());
  if (!trailer_at) return step_error("append the placeholder trailer", trailer_at.error());
  report(40);

  auto writer = archive::ArchiveWriter::OpenAppend(output.path());
  if (!writer) return step_error("open the output for the archive", writer.error());
  report(45);
  // Packing takes most of a compile: the bar moves from 45 to 85 with the bytes packed, so that a
  // few large files do not hold it still while many small ones race it ahead. It moves in steps of
  // 5: the window's page draws every step, and a compile should not wait for forty of them.
  int packed_percent = 45;
  auto built = (*writer)->BuildFrom(stage, [&](const archive::PackProgress& p) {
    if (p.bytes_total == 0) return;
    const int percent = 45 + 5 * static_cast<int>(8 * p.bytes_done / p.bytes_total);
    if (percent > packed_percent && percent < 85) report(packed_percent = percent);
  });
  writer->reset();  // closes the file
  if (!built) return step_error("write the archive", staged.Unstage(built.error()));
  result.stats = *built;
  report(85);

  *staging = StagingFolder();  // removes the compile's staging folder
  if (auto st = archive::SignContainer(output.path(), *trailer_at); !st) {
    return step_error("sign the container", st.error());
  }
  if (auto st = output.Commit(out_file); !st) return step_error("move the book into place", st.error());
  report(100);
  return result;
}

}  // namespace quillet::compiler
