// CheckErrors: the tests a project must pass before it is compiled, and the project's resolved
// folders that the checks and the compile share. Both work on a ProjectSnapshot, so that they may
// run on any thread while the project itself goes on changing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/compiler/stub_icon.h"
#include "core/project/project.h"

namespace quillet::compiler {

// Result codes of CheckErrors.
enum CheckCode : int32_t {
  kCheckOk = 0,
  kCheckNoBookName = 99,
  kCheckNoBookFolder = 1,
  kCheckBadStartPage = 2,
  kCheckBadControlBarTemplate = 3,
  kCheckBadContentsFolder = 100,
  kCheckBadContentsStartPage = 101,
  kCheckBadSearchBarTemplate = 102,
  kCheckContentsIsBook = 103,  // the left panel's folder is the book folder itself
  kCheckUnprintableName =
      1501,  // a name holds control characters or is not UTF-8; notes: every such path, "; " between
  kCheckNoIconFile = 2000,
  kCheckBadIconSize = 2001,     // no longer given: icons of any size are made to fit
  kCheckIconNotPicture = 2002,  // the icon file is no PNG, SVG or ICO picture; notes: the reason
  kCheckTooLarge = 4000,
  kCheckNoStagingSpace = 4001,
  kCheckNoOutFile = 4010,
  kCheckNoOutputSpace = 4011,
  kCheckOutputIsProject = 4012,    // the output would replace the project file
  kCheckOutputInBook = 4013,       // the output lies inside the book folder
  kCheckOutputInStaging = 4014,    // the output lies inside the staging folder; notes: that folder
  kCheckOutputNotABook = 4015,     // an existing output file carries no book container; notes: its path
  kCheckOutputIsFolder = 4016,     // the output names a folder
  kCheckOutputNotWritable = 4017,  // the output exists and cannot be written; notes: the reason
  kCheckOutputNotRegular = 4018,   // the output is a named pipe, device or socket; notes: its path
  kCheckStagingNotUsable = 4020,   // Compiler-TempDir holds files of someone else; notes: the folder
  kCheckBookInStaging = 4021,      // book folder and staging folder lie inside one another; notes: staging
  kCheckOutFileInUse = 9999,       // no longer given: a running book is replaced by renaming over it
};

inline constexpr uint64_t kSpaceReserve = 300000;
inline constexpr uint64_t kMaxBookSpace = 2147483647;
// Used for rounding when the file system reports no block size.
inline constexpr uint64_t kFallbackClusterSize = 4096;

// File-system facts the space tests need. Paths that do not exist yet are answered for their
// nearest existing parent folder.
class VolumeQuery {
 public:
  virtual ~VolumeQuery() = default;
  // Bytes an unprivileged user may still write there (statvfs f_bavail * f_frsize); -1 unknown.
  virtual int64_t FreeBytes(const std::string& path) const;
  // Allocation unit (statvfs f_bsize); 0 when unknown.
  virtual uint64_t ClusterSize(const std::string& path) const;
  // Identifies the file system ("drive") holding the path (st_dev); empty when unknown.
  virtual std::optional<uint64_t> Device(const std::string& path) const;
};

// The project's folders and files, resolved against the project file's folder. Folder values
// end with "/" unless empty.
struct ProjectPaths {
  std::string book_dir;             // Compiler-EbookFilesDir
  std::string start_page;           // Compiler-EbookDefFile
  std::string contents_dir;         // Compiler-EbookContentsDir
  std::string contents_start_page;  // Compiler-EbookContentsDefFile
  // AppCtrlBarTemplatesDir + ControlBarSubDir; empty when the key is not a template name.
  std::string control_bar_template;
  // AppSearchBarTemplatesDir + SearchSubDir; empty when the key is not a template name.
  std::string search_bar_template;
  // The staging area: Compiler-TempDir when 4 characters or longer, else AppTempDir. Each compile
  // makes its own folder inside it (StagingFolder) and removes only that.
  std::string staging_dir;
  bool custom_staging = false;     // staging_dir comes from Compiler-TempDir
  std::string icon_file;           // Compiler-IconFile
  std::string out_exe_file;        // Compiler-OutEXEFile
  bool left_panel_in_use = false;  // ContentsBar-Enabled "1" and SearchBarOnly not "1"
};
ProjectPaths GetProjectPaths(const project::ProjectSnapshot& project);

// True when `name` can name a template: a plain folder name under Templates/, so not empty, no
// "/" or "\\", not "." or "..". Anything else could lead the compile to pack another folder.
bool IsTemplateName(std::string_view name);

// True when `file` lies below `folder` (plain text comparison, with letter case).
bool IsFileInside(std::string_view file, std::string_view folder);
// True when `inner` is `outer` or lies below it.
bool IsFolderWithin(std::string_view inner, std::string_view outer);

struct CheckOutcome {
  int32_t code = kCheckOk;
  std::string error_notes;  // the detail some codes carry (see CheckCode); else empty
};

// True when two paths name one place (links and "." or ".." parts of their existing front
// resolved).
bool SamePlace(const std::string& a, const std::string& b);
// True when `inner` is `outer` or lies below it, compared as SamePlace compares.
bool LiesWithin(const std::string& inner, const std::string& outer);

// The space and output tests of CheckErrors (4000 to 4018), in its order: a book of `needed`
// bytes must fit the staging area and the output's disk, and the output must be a place a book may
// be written to.
CheckOutcome CheckOutput(const project::ProjectSnapshot& project, const ProjectPaths& paths, uint64_t needed,
                         const VolumeQuery& volumes);

// The icon tests of CheckErrors (2000, 2002): a named icon file must exist and be a picture
// `icons` can read; kCheckOk when the project names none.
CheckOutcome CheckIcon(const ProjectPaths& paths, const IconReader& icons);

// Runs the tests in order and stops at the first failure. Changes nothing: neither the project
// nor anything on disk. `icons` reads the icon file as the compile will.
CheckOutcome CheckErrors(const project::ProjectSnapshot& project, const IconReader& icons,
                         const VolumeQuery& volumes = VolumeQuery());

}  // namespace quillet::compiler
