// CheckAll: every problem of a project, with the field that mends it.
#include "core/compiler/check_list.h"

#include <filesystem>
#include <set>

#include "core/base/ascii.h"
#include "core/base/file.h"
#include "core/compiler/check_messages.h"
#include "core/compiler/file_dir_procs.h"
#include "core/compiler/page_links.h"
#include "core/compiler/staging.h"
#include "core/protocol/archive_url.h"

namespace quillet::compiler {
namespace {

namespace fs = std::filesystem;

// Gathers a project's problems into one list instead of stopping at the first, each with a
// sentence for the user, a path and the settings field to mend. CheckAll resolves the project's
// paths, then passes one Collector through the book folder, template, staging, icon and output
// checks; problems keep the order in which they were added. The Collector looks up sentence and
// field in kReasons by code. Link checking compares addresses in the pages with a list of the
// folder's files, both in the archive's lower-case form.
constexpr CheckField kName{"General", "eBook", "Name", "EbookName", "Common-EbookName"};
constexpr CheckField kBookFolder{"Files", "eBook files", "Book folder", "FilesDir", "Compiler-EbookFilesDir"};
constexpr CheckField kStartPage{"Files", "eBook files", "Start page", "DefFile", "Compiler-EbookDefFile"};
constexpr CheckField kContentsFolder{"Files", "eBook files", "Left panel folder", "ContentsDir",
                                     "Compiler-EbookContentsDir"};
constexpr CheckField kContentsStart{"Files", "eBook files", "Left panel start page", "ContentsDefFile",
                                    "Compiler-EbookContentsDefFile"};
constexpr CheckField kIcon{"Files", "eBook icon", "Icon", "IconFile", "Compiler-IconFile"};
constexpr CheckField kOutput{"Files", "Compiled eBook", "Output file", "OutFile", "Compiler-OutEXEFile"};
constexpr CheckField kControlBar{"Interface", "Control bar", "Control bar template", "CtrlTemplate",
                                 "Compiler-ControlBarSubDir"};
constexpr CheckField kSearchBar{"Interface", "Search", "Search bar template", "SearchTemplate",
                                "Compiler-SearchSubDir"};
constexpr CheckField kStaging{"", "", "Staging folder", "", "Compiler-TempDir"};
// Stands in where no single setting is to blame, as with a broken link or a code without a row in
// kReasons.
constexpr CheckField kNoField{"", "", "", "", ""};

// The reason in the window's words for a code ("%s": the check's notes), and the field it names.
struct Reason {
  int32_t code;
  std::string_view text;
  // A reference in a constexpr table must be bound to an object with static storage, which the
  // constants above have.
  const CheckField& field;
};

// Rows are found by code, so their order carries no meaning, but a second row for the same code
// would never be reached. A text may hold one "%s"; fill_in leaves a further one as it stands.
constexpr Reason kReasons[] = {
    {kCheckNoBookName, "The book has no name.", kName},
    {kCheckNoBookFolder, "The book folder does not exist.", kBookFolder},
    {kCheckBadStartPage, "The start page does not exist or lies outside the book folder.", kStartPage},
    {kCheckBadControlBarTemplate, "The control bar template is not one of the installed templates.", kControlBar},
    {kCheckBadContentsFolder, "The left panel folder does not exist or lies outside the book folder.", kContentsFolder},
    {kCheckContentsIsBook,
     "The left panel folder is the book folder itself; the left panel needs a folder of its own inside it "
     "(for example contents).",
     kContentsFolder},
    {kCheckBadContentsStartPage, "The left panel start page does not exist or lies outside the left panel folder.",
     kContentsStart},
    {kCheckBadSearchBarTemplate, "The search bar template is not one of the installed templates.", kSearchBar},
    {kCheckUnprintableName,
     "The book cannot carry this file name: it holds a control character or bytes that are not UTF-8 text. "
     "Rename the file.",
     kBookFolder},
    {kCheckNoIconFile, "The icon file does not exist.", kIcon},
    {kCheckIconNotPicture, "The icon file is not a PNG, SVG or ICO picture: %s.", kIcon},
    {kCheckTooLarge, "The book would be larger than 2 GB.", kBookFolder},
    {kCheckNoStagingSpace, "The staging folder's disk has too little free space: the compile needs %s bytes.",
     kStaging},
    {kCheckNoOutFile, "No output file is given.", kOutput},
    {kCheckNoOutputSpace, "The output file's disk has too little free space for the book.", kOutput},
    {kCheckOutputIsProject, "The output file is the project file itself; compiling would replace it.", kOutput},
    {kCheckOutputInBook, "The output file lies inside the book folder, where it would become a page of the book.",
     kOutput},
    {kCheckOutputInStaging, "The output file lies inside the staging folder %s.", kOutput},
    {kCheckOutputNotABook, "The output file already exists and is not a book, so it is not replaced.", kOutput},
    {kCheckOutputIsFolder, "The output file is a folder.", kOutput},
    {kCheckOutputNotWritable, "The output file cannot be written: %s.", kOutput},
    {kCheckOutputNotRegular, "The output file is a named pipe, a device or a socket.", kOutput},
    {kCheckStagingNotUsable, "The staging folder holds other files, so it is not used. Empty it or name another.",
     kStaging},
    {kCheckBookInStaging, "The book folder and the staging folder %s lie inside one another.", kBookFolder},
    {kCheckBrokenLink, "The link %s leads to no file of the book.", kNoField},
};

// Plain text replacement, not printf: other percent signs stay, and a "%s" inside the notes is not
// expanded. "The staging folder %s." with "/tmp/q/" gives "The staging folder /tmp/q/."; without a
// mark the notes are dropped.
std::string fill_in(std::string_view text, std::string_view notes) {
  const size_t mark = text.find("%s");
  if (mark == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, mark)) + std::string(notes) + std::string(text.substr(mark + 2));
}

class Collector {
 public:
  void add(int32_t code, std::string path, std::string_view notes = {}) {
    for (const Reason& r : kReasons) {
      if (r.code != code) continue;
      m_problems.push_back(CheckProblem{code, fill_in(r.text, notes), std::move(path), r.field});
      return;
    }
    // A code without a row still reaches the list, with the general compile error text and no
    // field.
    m_problems.push_back(CheckProblem{code, CompileErrorText(code, notes), std::move(path), kNoField});
  }
  // Moves the list out, so it belongs at the very end, after the last add.
  std::vector<CheckProblem> take() { return std::move(m_problems); }

 private:
  std::vector<CheckProblem> m_problems;
};

// The folder must end in "/", because the file name is appended to it as it is.
bool usable_template(const std::string& folder) {
  return !folder.empty() && DirectoryExists(folder) && FileExists(folder + "index.html");
}

// The book folder's files by the archive path the compile gives them ("ebook\\..."), lower case
// as the archive looks names up, and its pages by their path on disk.
struct BookFiles {
  std::set<std::string> entries;
  std::vector<std::string> pages;  // relative to the book folder, "/" separators
};

BookFiles list_book_files(const std::string& book_dir) {
  BookFiles files;
  std::error_code ec;
  fs::recursive_directory_iterator it(book_dir, fs::directory_options::skip_permission_denied, ec);
  // The loop ends at the first error of the walk and keeps what was listed so far; increment also
  // resets ec for the next turn.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    const std::string rel = fs::relative(it->path(), book_dir, ec).generic_string();
    if (ec) continue;
    std::string entry = "ebook\\" + rel;
    for (char& c : entry)
      if (c == '/') c = '\\';
    // "img/Logo.PNG" is stored as "ebook\img\logo.png", so a link that differs from the file just
    // in letter case still finds it.
    files.entries.insert(ascii_lower(entry));
    // Pages keep their spelling, since check_links opens them by this path and file names on disk
    // can be case-sensitive.
    if (IsPageName(rel)) files.pages.push_back(rel);
  }
  return files;
}

// Every link of the book folder's pages that points into the book folder and names no file there.
// Links to the templates and the book's own root pages are not the folder's and are passed over.
void check_links(const std::string& book_dir, Collector& out) {
  const BookFiles files = list_book_files(book_dir);
  for (const std::string& rel : files.pages) {
    auto bytes = base::ReadWholeFile(book_dir + rel);
    // A page that cannot be read is passed over; its links are not judged.
    if (!bytes) continue;
    // The view borrows from `bytes`, which has to outlive the use of html below.
    const std::string_view html(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const std::string page_url = "quillet://eBook/" + rel;
    // Kept per page: a link repeated within one page is reported once, while the same link in two
    // pages gives two problems, each with its own path.
    std::set<std::string> reported;
    for (const std::string& raw : PageLinks(html)) {
      const std::string link = TrimLink(raw);
      const std::string address = LinkTarget(page_url, link);
      if (address.empty()) continue;
      auto target = protocol::ParseArchiveUrl(address);
      if (!target) {
        // A link that resolves to an address the archive parser rejects counts as broken too.
        if (reported.insert(link).second) out.add(kCheckBrokenLink, book_dir + rel, link);
        continue;
      }
      const std::string key = ascii_lower(*target);
      // Needs the same form as the keys of list_book_files: lower case, backslashes and the
      // "ebook\" start. Changing one side alone would make good links look broken.
      if (!key.starts_with("ebook\\") || files.entries.count(key)) continue;
      if (reported.insert(link).second) out.add(kCheckBrokenLink, book_dir + rel, link);
    }
  }
}

// Expects an existing book folder; CheckAll calls it in no other case.
void check_book_folder(const ProjectPaths& p, Collector& out) {
  if (!FileExists(p.start_page) || !IsFileInside(p.start_page, p.book_dir)) out.add(kCheckBadStartPage, p.start_page);
  if (p.left_panel_in_use) {
    // Each test relies on the one before it, so the left panel yields at most one problem: a start
    // page is not looked for in a folder that is missing or misplaced.
    if (!DirectoryExists(p.contents_dir) || !IsFolderWithin(p.contents_dir, p.book_dir)) {
      out.add(kCheckBadContentsFolder, p.contents_dir);
    } else if (SamePlace(p.contents_dir, p.book_dir)) {
      out.add(kCheckContentsIsBook, p.contents_dir);
    } else if (!FileExists(p.contents_start_page) || !IsFileInside(p.contents_start_page, p.contents_dir)) {
      out.add(kCheckBadContentsStartPage, p.contents_start_page);
    }
  }
  // Tested in both directions, because either folder may be the outer one.
  if (p.custom_staging && (LiesWithin(p.book_dir, p.staging_dir) || LiesWithin(p.staging_dir, p.book_dir))) {
    out.add(kCheckBookInStaging, p.book_dir, p.staging_dir);
  }
  // Called for the names alone; the size it also works out is not used here, so the cluster size
  // of 1 does not matter.
  for (const std::string& name : GetDirDiskSize(p.book_dir, true, 1).bad_name_paths)
    out.add(kCheckUnprintableName, name);
  check_links(p.book_dir, out);
}

void check_templates(const project::ProjectSnapshot& project, const ProjectPaths& p, Collector& out) {
  if (!usable_template(p.control_bar_template))
    out.add(kCheckBadControlBarTemplate, "", project.GetParam("Compiler", "ControlBarSubDir"));
  const std::string search_name = project.GetParam("Compiler", "SearchSubDir");
  const bool bad_name = !search_name.empty() && !IsTemplateName(search_name);
  // A search bar name that is no template name is reported even when the left panel is off,
  // whereas the template's files are required just when the panel is in use. An empty name is not
  // a bad name.
  if (bad_name || (p.left_panel_in_use && !usable_template(p.search_bar_template)))
    out.add(kCheckBadSearchBarTemplate, "");
}

void check_icon(const ProjectPaths& p, const IconReader& icons, Collector& out) {
  const CheckOutcome icon = CheckIcon(p, icons);
  if (icon.code != kCheckOk) out.add(icon.code, p.icon_file, icon.error_notes);
}

}  // namespace

std::vector<CheckProblem> CheckAll(const project::ProjectSnapshot& project, const IconReader& icons,
                                   const VolumeQuery& volumes) {
  const ProjectPaths p = GetProjectPaths(project);
  Collector out;
  if (project.GetParam("Common", "EbookName").empty()) out.add(kCheckNoBookName, "");
  const bool book_folder = DirectoryExists(p.book_dir);
  // Without the folder, its pages, links and file names are not checked, so one missing folder
  // does not bring a string of follow-on problems. The other checks still run.
  if (!book_folder) out.add(kCheckNoBookFolder, p.book_dir);
  else
    check_book_folder(p, out);
  check_templates(project, p, out);
  if (p.custom_staging && !IsUsableStagingArea(p.staging_dir)) out.add(kCheckStagingNotUsable, p.staging_dir);
  check_icon(p, icons, out);

  uint64_t cluster = volumes.ClusterSize(p.staging_dir);
  // A query that yields 0 gives no usable cluster size, so the fallback takes its place before the
  // size is worked out.
  if (cluster == 0) cluster = kFallbackClusterSize;
  uint64_t needed = kSpaceReserve;
  // The files' size, worked out with the staging disk's cluster size, comes on top of the fixed
  // reserve. Without a book folder the reserve alone is asked for.
  if (book_folder) needed += GetDirDiskSize(p.book_dir, true, cluster).bytes;
  const CheckOutcome output = CheckOutput(project, p, needed, volumes);
  if (output.code != kCheckOk) {
    // Relies on the numeric order of the codes: those from kCheckNoOutFile to
    // kCheckOutputNotRegular carry the output file's path, and others from CheckOutput carry the
    // staging folder's. A new code about the output file must be numbered inside this range.
    const bool names_output = output.code >= kCheckNoOutFile && output.code <= kCheckOutputNotRegular;
    out.add(output.code, names_output ? p.out_exe_file : p.staging_dir, output.error_notes);
  }
  return out.take();
}

// Builds the way to a field in the window, such as "Files › eBook files › Start page". A field
// without a page, like the staging folder, gives its label alone, and kNoField gives an empty
// string.
std::string FieldPlace(const CheckField& field) {
  if (field.page.empty()) return std::string(field.label);
  return std::string(field.page) + " › " + std::string(field.section) + " › " + std::string(field.label);
}

}  // namespace quillet::compiler
