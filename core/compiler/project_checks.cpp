// CheckErrors and the project's resolved paths.
#include "core/compiler/project_checks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "core/compiler/file_dir_procs.h"

namespace quillet::compiler {
namespace {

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
  return sub_dir.empty() ? std::string() : WithSlash(templates_dir + sub_dir);
}

// A folder named by the project may serve as staging folder only while it does not exist or is
// empty: the checks and the compile empty the staging folder, and a project file must not be
// able to point that at a folder holding someone's files.
bool can_stage_in(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return errno == ENOENT;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

bool usable_template(const std::string& folder) {
  return !folder.empty() && DirectoryExists(folder) && FileExists(folder + "index.html");
}

// The output file exists and cannot be opened for writing (a running program, a folder, a
// file without write access).
bool output_in_use(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return true;
  ::close(fd);
  return false;
}

// The space tests and the output-path test, in their order; kCheckOk when all pass. `notes`
// receives the space needed with kCheckNoStagingSpace.
int32_t space_code(const ProjectPaths& p, uint64_t needed, const VolumeQuery& volumes, std::string& notes) {
  const int64_t staging_free = volumes.FreeBytes(p.staging_dir);
  if (needed > kMaxBookSpace) return kCheckTooLarge;
  // needed is at most kMaxBookSpace from here on, so it fits a signed count.
  const auto need = static_cast<int64_t>(needed);
  if (staging_free < 0 || need > staging_free) {
    notes = std::to_string(needed);
    return kCheckNoStagingSpace;
  }

  if (p.out_exe_file.empty()) return kCheckNoOutFile;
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

bool IsFileInside(std::string_view file, std::string_view folder) {
  const std::string prefix = WithSlash(folder);
  return !prefix.empty() && file.size() > prefix.size() && file.substr(0, prefix.size()) == prefix;
}

bool IsFolderWithin(std::string_view inner, std::string_view outer) {
  const std::string a = WithSlash(inner);
  const std::string b = WithSlash(outer);
  return !b.empty() && a.compare(0, b.size(), b) == 0;
}

ProjectPaths GetProjectPaths(const project::Project& project) {
  const AppFolders& folders = project.Folders();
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
  p.staging_dir = WithSlash(folders.app_temp_dir);
  if (temp_dir.size() >= 4) {
    const std::string custom = WithSlash(project.ResolvePath(temp_dir));
    if (can_stage_in(custom)) p.staging_dir = custom;
  }
  p.icon_file = project.GetPathParam("Compiler", "IconFile");
  p.out_exe_file = project.GetPathParam("Compiler", "OutEXEFile");
  p.left_panel_in_use = project.GetParam("ContentsBar", "Enabled") == "1" &&
                        project.GetParam("ContentsBar", "SearchBarOnly") != "1";
  return p;
}

CheckOutcome CheckErrors(const project::Project& project, const VolumeQuery& volumes) {
  const ProjectPaths p = GetProjectPaths(project);
  auto fail = [](int32_t code, std::string notes = {}) { return CheckOutcome{code, std::move(notes)}; };
  std::string notes;

  if (project.GetParam("Common", "EbookName").empty()) return fail(kCheckNoBookName);
  if (!DirectoryExists(p.book_dir)) return fail(kCheckNoBookFolder);
  if (!FileExists(p.start_page) || !IsFileInside(p.start_page, p.book_dir)) return fail(kCheckBadStartPage);
  if (!usable_template(p.control_bar_template)) return fail(kCheckBadControlBarTemplate);

  // The staging folder is emptied now so that its free space counts; its result is not examined,
  // a later test or the compile meets what stayed.
  if (DirectoryExists(p.staging_dir)) {
    ClearDir(p.staging_dir);
  } else {
    ForceDirectories(p.staging_dir);
  }
  uint64_t cluster = volumes.ClusterSize(p.staging_dir);
  if (cluster == 0) cluster = kFallbackClusterSize;

  uint64_t needed = kSpaceReserve;
  std::string bad_name_path;
  auto measure = [&](const std::string& folder) {
    DirDiskSize size = GetDirDiskSize(folder, true, cluster);
    needed += size.bytes;
    if (!size.bad_name_path.empty()) bad_name_path = std::move(size.bad_name_path);
  };
  measure(p.book_dir);
  measure(p.control_bar_template);

  if (p.left_panel_in_use) {
    if (!DirectoryExists(p.contents_dir) || !IsFolderWithin(p.contents_dir, p.book_dir)) {
      return fail(kCheckBadContentsFolder);
    }
    if (!FileExists(p.contents_start_page) || !IsFileInside(p.contents_start_page, p.contents_dir)) {
      return fail(kCheckBadContentsStartPage);
    }
    if (!usable_template(p.search_bar_template)) return fail(kCheckBadSearchBarTemplate);
    measure(p.search_bar_template);
  }

  if (!bad_name_path.empty()) return fail(kCheckUnprintableName, bad_name_path);

  if (!p.icon_file.empty()) {
    struct stat st {};
    if (!FileExists(p.icon_file) || ::stat(p.icon_file.c_str(), &st) != 0) return fail(kCheckNoIconFile);
    if (static_cast<uint64_t>(st.st_size) != kCheckedIconFileSize) return fail(kCheckBadIconSize);
  }

  if (const int32_t code = space_code(p, needed, volumes, notes); code != kCheckOk) return fail(code, notes);
  if (output_in_use(p.out_exe_file)) return fail(kCheckOutFileInUse);
  return fail(kCheckOk);
}

}  // namespace quillet::compiler
