// CheckErrors and the project's resolved paths.
#include "core/compiler/project_checks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/archive/container.h"
#include "core/compiler/file_dir_procs.h"
#include "core/compiler/staging.h"
#include "core/compiler/stub_icon.h"

namespace quillet::compiler {
namespace {

namespace fs = std::filesystem;

// The path itself when it exists, else its nearest existing parent folder ("." for a relative
// path none of whose parents exist).
std::string nearest_existing(const std::string& path) {
  std::string p = path;
  struct stat st {};
  for (;;) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty()) return ".";
    if (::stat(p.c_str(), &st) == 0) return p;
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    p = slash == 0 ? "/" : p.substr(0, slash);
  }
}

std::string template_folder(const std::string& templates_dir, const std::string& sub_dir) {
  return IsTemplateName(sub_dir) ? WithSlash(templates_dir + sub_dir) : std::string();
}

bool usable_template(const std::string& folder) {
  return !folder.empty() && DirectoryExists(folder) && FileExists(folder + "index.html");
}

// The path with every link and "." or ".." part of its existing front resolved, so that two
// spellings of one place compare equal.
std::string canonical_text(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : p.string();
}

bool lies_within(const std::string& inner, const std::string& outer) {
  return IsFolderWithin(canonical_text(inner), canonical_text(outer));
}

// The tests of an existing output: it is replaced only when it is a book or a program that can
// be written. kCheckOk when there is no file yet.
int32_t existing_output_code(const std::string& path, std::string& notes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return kCheckOk;
  if (S_ISDIR(st.st_mode)) return kCheckOutputIsFolder;
  // Reading a named pipe would wait for a writer forever, and a device or socket is no book.
  if (!S_ISREG(st.st_mode)) {
    notes = path;
    return kCheckOutputNotRegular;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  // A book that is running cannot be opened for writing (ETXTBSY), but a build never writes into
  // the old file: the new book is written beside it and renamed over it, while the running book
  // keeps reading its own copy.
  if (fd < 0 && errno != ETXTBSY) {
    notes = base::errno_text(errno);
    return kCheckOutputNotWritable;
  }
  if (fd >= 0) ::close(fd);
  auto container = archive::FindContainer(path);
  if (!container) {
    notes = container.error().message;
    return kCheckOutputNotWritable;
  }
  if (container->state == archive::ContainerState::None) {
    notes = path;
    return kCheckOutputNotABook;
  }
  return kCheckOk;
}

// Where the output may not go: over the project file, into the book folder or the staging area.
int32_t output_place_code(const project::ProjectSnapshot& project, const ProjectPaths& p, std::string& notes) {
  const std::string out = canonical_text(p.out_exe_file);
  if (!project.file_path.empty()) {
    std::error_code ec;
    if (out == canonical_text(project.file_path) || fs::equivalent(p.out_exe_file, project.file_path, ec)) {
      return kCheckOutputIsProject;
    }
  }
  if (IsFileInside(out, canonical_text(p.book_dir))) return kCheckOutputInBook;
  if (IsFileInside(out, canonical_text(p.staging_dir))) {
    notes = p.staging_dir;
    return kCheckOutputInStaging;
  }
  return kCheckOk;
}

// The space tests and the output-path test, in their order; kCheckOk when all pass. `notes`
// receives the space needed with kCheckNoStagingSpace.
int32_t space_code(const project::ProjectSnapshot& project, const ProjectPaths& p, uint64_t needed,
                   const VolumeQuery& volumes, std::string& notes) {
  const int64_t staging_free = volumes.FreeBytes(p.staging_dir);
  if (needed > kMaxBookSpace) return kCheckTooLarge;
  // needed is at most kMaxBookSpace from here on, so it fits a signed count.
  const auto need = static_cast<int64_t>(needed);
  if (staging_free < 0 || need > staging_free) {
    notes = std::to_string(needed);
    return kCheckNoStagingSpace;
  }

  if (p.out_exe_file.empty()) return kCheckNoOutFile;
  if (const int32_t code = output_place_code(project, p, notes); code != kCheckOk) return code;
  const int64_t output_free = volumes.FreeBytes(p.out_exe_file);
  const auto staging_device = volumes.Device(p.staging_dir);
  const auto output_device = volumes.Device(p.out_exe_file);
  // An unknown file system counts as shared: then both copies must fit.
  const bool same_drive = !staging_device || !output_device || *staging_device == *output_device;
  const int64_t remaining = same_drive ? output_free - need : output_free;
  if (output_free < 0 || remaining < need) return kCheckNoOutputSpace;

  return kCheckOk;
}

}  // namespace

int64_t VolumeQuery::FreeBytes(const std::string& path) const {
  struct statvfs vfs {};
  if (::statvfs(nearest_existing(path).c_str(), &vfs) != 0) return -1;
  return static_cast<int64_t>(static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize);
}

uint64_t VolumeQuery::ClusterSize(const std::string& path) const {
  struct statvfs vfs {};
  if (::statvfs(nearest_existing(path).c_str(), &vfs) != 0) return 0;
  return vfs.f_bsize;
}

std::optional<uint64_t> VolumeQuery::Device(const std::string& path) const {
  struct stat st {};
  if (::stat(nearest_existing(path).c_str(), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_dev);
}

bool SamePlace(const std::string& a, const std::string& b) { return canonical_text(a) == canonical_text(b); }

bool LiesWithin(const std::string& inner, const std::string& outer) { return lies_within(inner, outer); }

CheckOutcome CheckOutput(const project::ProjectSnapshot& project, const ProjectPaths& paths, uint64_t needed,
                         const VolumeQuery& volumes) {
  CheckOutcome outcome;
  outcome.code = space_code(project, paths, needed, volumes, outcome.error_notes);
  if (outcome.code == kCheckOk) outcome.code = existing_output_code(paths.out_exe_file, outcome.error_notes);
  return outcome;
}

bool IsTemplateName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsFileInside(std::string_view file, std::string_view folder) {
  const std::string prefix = WithSlash(folder);
  return !prefix.empty() && file.size() > prefix.size() && file.substr(0, prefix.size()) == prefix;
}

bool IsFolderWithin(std::string_view inner, std::string_view outer) {
  const std::string a = WithSlash(inner);
  const std::string b = WithSlash(outer);
  return !b.empty() && a.compare(0, b.size(), b) == 0;
}

ProjectPaths GetProjectPaths(const project::ProjectSnapshot& project) {
  const project::AppFolders& folders = project.folders;
  ProjectPaths p;
  p.book_dir = WithSlash(project.GetPathParam("Compiler", "EbookFilesDir"));
  p.start_page = project.GetPathParam("Compiler", "EbookDefFile");
  p.contents_dir = WithSlash(project.GetPathParam("Compiler", "EbookContentsDir"));
  p.contents_start_page = project.GetPathParam("Compiler", "EbookContentsDefFile");
  p.control_bar_template =
      template_folder(folders.app_ctrl_bar_templates_dir, project.GetParam("Compiler", "ControlBarSubDir"));
  p.search_bar_template =
      template_folder(folders.app_search_bar_templates_dir, project.GetParam("Compiler", "SearchSubDir"));
  const std::string temp_dir = project.GetParam("Compiler", "TempDir");
  p.custom_staging = temp_dir.size() >= 4;
  p.staging_dir = WithSlash(p.custom_staging ? project.ResolvePath(temp_dir) : folders.app_temp_dir);
  p.icon_file = project.GetPathParam("Compiler", "IconFile");
  p.out_exe_file = project.GetPathParam("Compiler", "OutEXEFile");
  p.left_panel_in_use =
      project.GetParam("ContentsBar", "Enabled") == "1" && project.GetParam("ContentsBar", "SearchBarOnly") != "1";
  return p;
}

CheckOutcome CheckIcon(const ProjectPaths& paths, const IconReader& icons) {
  if (paths.icon_file.empty()) return {};
  struct stat st {};
  if (!FileExists(paths.icon_file) || ::stat(paths.icon_file.c_str(), &st) != 0) return {kCheckNoIconFile, {}};
  auto picture = icons.ReadIcon(paths.icon_file);
  if (!picture) return {kCheckIconNotPicture, picture.error().message};
  return {};
}

CheckOutcome CheckErrors(const project::ProjectSnapshot& project, const IconReader& icons, const VolumeQuery& volumes) {
  const ProjectPaths p = GetProjectPaths(project);
  auto fail = [](int32_t code, std::string notes = {}) { return CheckOutcome{code, std::move(notes)}; };

  if (project.GetParam("Common", "EbookName").empty()) return fail(kCheckNoBookName);
  if (!DirectoryExists(p.book_dir)) return fail(kCheckNoBookFolder);
  if (!FileExists(p.start_page) || !IsFileInside(p.start_page, p.book_dir)) return fail(kCheckBadStartPage);
  if (!usable_template(p.control_bar_template)) return fail(kCheckBadControlBarTemplate);
  // The compile copies a named search bar template even while the left panel is off.
  const std::string search_name = project.GetParam("Compiler", "SearchSubDir");
  if (!search_name.empty() && !IsTemplateName(search_name)) return fail(kCheckBadSearchBarTemplate);

  // A compile only ever removes the folder it made in the staging area, but a folder the author
  // named for it must not hold files of someone else, and the book must not come from inside it.
  if (p.custom_staging && !IsUsableStagingArea(p.staging_dir)) return fail(kCheckStagingNotUsable, p.staging_dir);
  if (lies_within(p.book_dir, p.staging_dir) || lies_within(p.staging_dir, p.book_dir)) {
    return fail(kCheckBookInStaging, p.staging_dir);
  }
  uint64_t cluster = volumes.ClusterSize(p.staging_dir);
  if (cluster == 0) cluster = kFallbackClusterSize;

  uint64_t needed = kSpaceReserve;
  // Every name the book cannot carry, so that one check shows the author all of them.
  std::string bad_names;
  auto measure = [&](const std::string& folder) {
    DirDiskSize size = GetDirDiskSize(folder, true, cluster);
    needed += size.bytes;
    for (const std::string& path : size.bad_name_paths) bad_names += (bad_names.empty() ? "" : "; ") + path;
  };
  measure(p.book_dir);
  measure(p.control_bar_template);

  if (p.left_panel_in_use) {
    if (!DirectoryExists(p.contents_dir) || !IsFolderWithin(p.contents_dir, p.book_dir)) {
      return fail(kCheckBadContentsFolder);
    }
    // Every page of the book would then count as a contents page and open in the left panel,
    // the start page included, so the book would never leave its init page.
    if (canonical_text(p.contents_dir) == canonical_text(p.book_dir)) return fail(kCheckContentsIsBook);
    if (!FileExists(p.contents_start_page) || !IsFileInside(p.contents_start_page, p.contents_dir)) {
      return fail(kCheckBadContentsStartPage);
    }
    if (!usable_template(p.search_bar_template)) return fail(kCheckBadSearchBarTemplate);
    measure(p.search_bar_template);
  }

  if (!bad_names.empty()) return fail(kCheckUnprintableName, bad_names);

  if (CheckOutcome icon = CheckIcon(p, icons); icon.code != kCheckOk) return icon;

  return CheckOutput(project, p, needed, volumes);
}

}  // namespace quillet::compiler
