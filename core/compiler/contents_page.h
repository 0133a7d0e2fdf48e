// Contents pages made from a book folder: the folder tree with each page's title (and, when asked,
// its headings) as a page for the left panel, in the look of a template set, marking the page the
// main pane shows. A made page carries a mark, so that making it again replaces only what was made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/project/project.h"

namespace quillet::compiler {

// Where the made page lives: this folder of the book folder, this file inside it.
inline constexpr std::string_view kContentsFolderName = "contents";
inline constexpr std::string_view kContentsPageName = "index.html";
// The line a made page carries in its head; a file without it is the author's and never replaced.
inline constexpr std::string_view kMadeContentsMark = "<meta name=\"generator\" content=\"Quillet contents page\">";

enum class ContentsLook { Modern, Classic };

// One line of the contents: a folder, a page, or a heading of the page before it.
struct ContentsEntry {
  enum class Kind { Folder, Page, Heading };
  Kind kind = Kind::Page;
  int depth = 0;      // 0 for the book folder's own pages; a heading lies one or two deeper than its page
  std::string label;  // the title, heading text or folder name, as written (UTF-8, not escaped)
  std::string link;   // relative to the book folder ("birds/robin.html#song"); empty for a folder
  bool operator==(const ContentsEntry&) const = default;
};

// A heading of a page that a link can reach: h2 and h3 with an id of their own, or else with a
// link inside to an anchor of the same page (as documentation generators write them).
struct PageHeading {
  int level = 2;
  std::string text;    // as the reader sees it: markup gone, references decoded, blanks collapsed
  std::string anchor;  // without "#"
  bool operator==(const PageHeading&) const = default;
};
std::vector<PageHeading> PageHeadings(std::string_view html);

// The pages of the book folder in contents order: in each folder its index page (index.html or
// index.htm) first, then the other pages by name, then its sub-folders by name; folders without
// pages, names beginning with "." and the folder `skip_dir` (the contents folder) are left out.
// A page without a title is listed by its file name.
std::vector<ContentsEntry> ReadContentsTree(const std::string& book_dir, const std::string& skip_dir, bool headings);

// The page's text: a list of the entries with links relative to the contents folder, headed by the
// book's name, in the look's light and dark palettes, with the script that marks the entry of the
// page the viewer reports through onOpenPage.
std::string ContentsPageHtml(std::string_view book_name, const std::vector<ContentsEntry>& entries, ContentsLook look);

// True when the page text carries kMadeContentsMark.
bool IsMadeContentsPage(std::string_view html);

// The Classic look for a project whose control bar is the Classic set, Modern for any other.
ContentsLook LookOfProject(const project::ProjectSnapshot& project);

struct MadeContentsPage {
  std::string folder;  // the contents folder, ending in "/"
  std::string page;    // the page's path
  size_t pages = 0;    // pages listed
};

// Writes the contents page of the project's book folder into kContentsFolderName/kContentsPageName,
// creating the folder. Errors: no book folder, a book folder without pages, a file of that name
// that is not a made page (left as it is), or a write that fails.
Result<MadeContentsPage> MakeContentsPage(const project::ProjectSnapshot& project, bool headings);

// Sets the project's left panel to show the made page: on, not search only, the page's folder and
// the page itself as its folder and start page.
void UseContentsPage(project::Project& project, const MadeContentsPage& made);

}  // namespace quillet::compiler
