// The compile pipeline: staging folder, stub and icon, placeholder trailer, archive, seal.
#include "core/compiler/compile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "core/archive/container.h"
#include "core/archive/writer.h"
#include "core/base/pending_file.h"
#include "core/compiler/book_config_writer.h"
#include "core/compiler/file_dir_procs.h"
#include "core/compiler/project_checks.h"
#include "core/compiler/stub_icon.h"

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
    std::string name = entry.path().filename().string();
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (name == "preview.html") fs::remove(entry.path(), ec);
  }
}

}  // namespace

Status Compile(const project::Project& project, CompilerArchive& archive, CompileProgress& progress) {
  progress.Report(0);
  const ProjectPaths paths = GetProjectPaths(project);
  const std::string staging = WithSlash(paths.staging_dir);
  progress.Report(5);

  for (const char* sub : {"ControlBar", "Search", "eBook", "Data"}) {
    if (!ForceDirectories(staging + sub)) {
      return step_error("create the staging folders", "cannot create the folder", staging + sub);
    }
  }
  progress.Report(10);

  const std::string& out_file = paths.out_exe_file;
  const std::string out_dir = fs::path(out_file).parent_path().string();
  if (!out_dir.empty() && !ForceDirectories(out_dir)) {
    return step_error("create the output folder", "cannot create the folder", out_dir);
  }

  // A book folder copied only in part would give a book with pages silently missing, so its copy
  // must be whole; the templates are taken as far as they get.
  if (!CopyDirTree(paths.book_dir, staging + "eBook")) {
    return step_error("copy the book folder", "some files of the book folder could not be copied to the staging folder",
                      paths.book_dir);
  }
  progress.Report(15);
  if (!paths.control_bar_template.empty()) CopyDirTree(paths.control_bar_template, staging + "ControlBar");
  remove_preview_page(staging + "ControlBar");
  progress.Report(20);
  if (!paths.search_bar_template.empty()) CopyDirTree(paths.search_bar_template, staging + "Search");
  remove_preview_page(staging + "Search");
  progress.Report(25);

  const BookPaths book{paths.book_dir, paths.start_page, paths.contents_dir, paths.contents_start_page};
  if (auto st = WriteBookConfig(project.Params(), book, staging + "Data/ebook.cfg"); !st) {
    return step_error("write the book configuration", st.error());
  }
  progress.Report(30);

  if (auto st = archive.ExtractTo(kInitPageEntry, staging + "Data/init.html"); !st) {
    return step_error("extract the init page", st.error());
  }
  if (auto st = archive.ExtractTo(kNotFoundPageEntry, staging + "Data/notexist.html"); !st) {
    return step_error("extract the not-found page", st.error());
  }

  base::PendingFile output;
  if (auto st = output.Create(out_file); !st) return step_error("create the output file", st.error());
  if (auto st = archive.ExtractTo(kStubEntry, output.path()); !st) {
    return step_error("extract the viewer stub", st.error());
  }
  // A one-character icon value means "no icon": the stub keeps its own.
  if (project.GetParam("Compiler", "IconFile").size() > 1) {
    auto outcome = ReplaceStubIcon(paths.icon_file, output.path());
    if (!outcome) return step_error("put the icon into the viewer stub", outcome.error());
  }
  progress.Report(35);

  auto trailer_at = archive::AppendPlaceholderTrailer(output.path());
  if (!trailer_at) return step_error("append the placeholder trailer", trailer_at.error());
  progress.Report(40);

  auto writer = archive::TFileArchWriter::OpenAppend(output.path());
  if (!writer) return step_error("open the output for the archive", writer.error());
  progress.Report(45);
  auto built = (*writer)->BuildFrom(staging);
  writer->reset();  // closes the file
  if (!built) return step_error("write the archive", built.error());
  progress.Report(85);

  ClearDir(staging);
  if (auto st = archive::SignContainer(output.path(), *trailer_at); !st) {
    return step_error("sign the container", st.error());
  }
  if (auto st = output.Commit(out_file); !st) return step_error("move the book into place", st.error());
  progress.Report(100);
  return {};
}

}  // namespace quillet::compiler
