// Contents pages made from a book folder: tree walk, titles and headings, page text.
#include "core/compiler/contents_page.h"

#include <algorithm>
#include <filesystem>

#include "core/base/ascii.h"
#include "core/base/endian.h"
#include "core/base/file.h"
#include "core/compiler/file_dir_procs.h"
#include "core/compiler/page_links.h"
#include "core/compiler/project_checks.h"
#include "core/html/char_refs.h"
#include "core/html/parser_optimizer.h"

namespace quillet::compiler {
namespace {

namespace fs = std::filesystem;

// Builds a linked contents page from the pages found in a book folder. MakeContentsPage checks
// that it may write, has the tree walked into a flat list of entries in reading order, renders
// that list as HTML and writes the file. Each entry carries its own depth, so the renderer needs
// no tree, only an indent. The markup is scanned by hand on a lower-cased copy whose offsets match
// the original, from which the text is then cut. The project's settings change only when
// UseContentsPage is called with the result.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The value of attribute `name` in the tag text between "<" and ">", references decoded; empty
// when the tag has none.
std::string attribute(std::string_view tag, std::string_view name) {
  // Names are searched in the folded copy, so `name` must be given in lower case; the value is cut
  // from the original tag and keeps its letter case.
  const std::string folded = ascii_lower(tag);
  for (size_t at = folded.find(name); at != std::string::npos; at = folded.find(name, at + 1)) {
    // A name counts only after white space. In `h2 data-id="x" id="y"` the first "id" follows a
    // hyphen and is passed over, so the result is "y".
    if (at == 0 || !is_space(folded[at - 1])) continue;
    size_t i = at + name.size();
    while (i < tag.size() && is_space(tag[i])) ++i;
    // A name without "=" has no value to give; the search goes on to a later match.
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && is_space(tag[i])) ++i;
    size_t end;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      end = tag.find(tag[i], i + 1);
      // A quote that is not closed lets the value run to the end of the tag text.
      if (end == std::string_view::npos) end = tag.size();
      ++i;
    } else {
      end = i;
      while (end < tag.size() && !is_space(tag[end])) ++end;
    }
    std::string value;
    html::AppendDecoded(tag.substr(i, end - i), value, /*in_attribute=*/true);
    return value;
  }
  return {};
}

// Where the markup at `at` ("<" found) ends, skipping comments and the content of script and
// style, whose text is no markup of the page.
size_t skip_unseen(const std::string& folded, size_t at) {
  // `folded` must be lower case already, since the openers are compared exactly. Getting `at` back
  // unchanged tells the caller that nothing was skipped.
  for (std::string_view open : {"<!--", "<script", "<style"}) {
    if (folded.compare(at, open.size(), open) != 0) continue;
    const std::string close = open == "<!--" ? "-->" : "</" + std::string(open.substr(1));
    const size_t end = folded.find(close, at + open.size());
    // An element or comment that is not closed hides the rest of the page. For script and style
    // the result lies just before the closing tag's ">", which does no harm to a search for the
    // next "<".
    return end == std::string::npos ? folded.size() : end + close.size();
  }
  return at;
}

// The text a reader sees of a piece of markup, by the page parser's rules.
std::string seen_text(std::string_view markup) {
  html::HtmlParser parser;
  parser.Execute(markup);
  std::string text = html::CollapseBlanks(parser.Text());
  // Headings may span source lines but must fit one entry. Turning line ends into spaces can put
  // several blanks side by side, hence the second collapse.
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return std::string(html::TrimBlanks(html::CollapseBlanks(text)));
}

// The file name stands in when the page cannot be read or has no title, so a page's entry does not
// end up without a label for either reason.
std::string page_title(const std::string& path, const std::string& name) {
  auto bytes = base::ReadWholeFile(path);
  if (bytes) {
    html::HtmlParser parser;
    parser.Execute(as_text(*bytes));
    if (!parser.Title().empty()) return parser.Title();
  }
  return name;
}

bool is_index_page(const std::string& name) {
  const std::string folded = ascii_lower(name);
  return folded == "index.html" || folded == "index.htm";
}

// A link part: the characters that would end or change a path in an address are escaped; letters
// of any language stay as written, since the viewer reads links written either way.
std::string link_path(std::string_view rel) {
  std::string out;
  for (const char c : rel) {
    // "/" is left alone, so folders in the path survive. The percent sign itself must be escaped,
    // or a file really named "a%20b.html" would be read back as "a b.html"; it becomes
    // "a%2520b.html".
    if (c == '%' || c == '#' || c == '?' || c == ' ' || c == '"') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      // The high four bits give the first digit and the low four the second: "#" is 0x23 and
      // becomes "%23".
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The folders on the path being walked, by their canonical path: a link back into one of them is
// not followed again, as the compile's copy does not follow it either.
using OpenFolders = std::vector<fs::path>;

// Appends one folder's entries to `out`: its pages first, each followed by its headings, then its
// subfolders by recursion. `rel` is the folder's path from the book folder, empty or ending in
// "/", and is what links are built from.
void walk(const fs::path& folder, const std::string& rel, int depth, const fs::path& skip, bool headings,
          OpenFolders& open, std::vector<ContentsEntry>& out) {
  std::error_code ec;
  const fs::path here = fs::canonical(folder, ec);
  // A folder that cannot be resolved, or that is already open further up, adds nothing. Without
  // the second test a link to a parent folder would recurse without end.
  if (ec || std::find(open.begin(), open.end(), here) != open.end()) return;
  // Only the folders above the current one stay in the list, so a folder reached by two separate
  // links is listed under both. The pop at the end must match this push.
  open.push_back(here);
  std::vector<std::string> pages, folders;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    // Names starting with a dot are left out, and so are names IsPrintableName refuses.
    if (name.empty() || name[0] == '.' || !IsPrintableName(name)) continue;
    // The tests on an entry get an error code of their own: the loop ends when `ec` is set, and
    // one unreadable entry should not cut the listing short.
    std::error_code kind;
    if (entry.is_directory(kind)) {
      // Compares the folders themselves, not their spelling, so a trailing slash or a link in
      // `skip` makes no difference. When `skip` does not exist yet, the comparison fails and gives
      // false.
      if (!skip.empty() && fs::equivalent(entry.path(), skip, kind)) continue;
      folders.push_back(name);
    } else if (entry.is_regular_file(kind) && IsPageName(name)) {
      pages.push_back(name);
    }
  }
  // Index pages come first, then names without regard to letter case, so "apple.html" precedes
  // "Zoo.html". Names equal but for case are ordered by their bytes, which keeps the result the
  // same whatever order the disk lists them in.
  auto by_name = [](const std::string& a, const std::string& b) {
    const bool ai = is_index_page(a), bi = is_index_page(b);
    if (ai != bi) return ai;
    const std::string fa = ascii_lower(a), fb = ascii_lower(b);
    return fa != fb ? fa < fb : a < b;
  };
  std::sort(pages.begin(), pages.end(), by_name);
  std::sort(folders.begin(), folders.end(), by_name);

  for (const std::string& name : pages) {
    const std::string path = (folder / name).string();
    const std::string link = link_path(rel + name);
    out.push_back({ContentsEntry::Kind::Page, depth, page_title(path, name), link});
    if (!headings) continue;
    auto bytes = base::ReadWholeFile(path);
    // The page's own entry is already in the list and stays there without headings.
    if (!bytes) continue;
    for (const PageHeading& h : PageHeadings(as_text(*bytes))) {
      // An h2 sits one step below its page and an h3 two: on a page at depth 1, an h3 gets 1 + 3 -
      // 1 = 3.
      out.push_back({ContentsEntry::Kind::Heading, depth + h.level - 1, h.text, link + "#" + link_path(h.anchor)});
    }
  }
  for (const std::string& name : folders) {
    std::vector<ContentsEntry> inside;
    // The subfolder fills a list of its own, because its heading row must come before its contents
    // but is wanted only if there are any. A folder with no pages at any level thus leaves no row.
    walk(folder / name, rel + name + "/", depth + 1, skip, headings, open, inside);
    if (inside.empty()) continue;
    out.push_back({ContentsEntry::Kind::Folder, depth, name, {}});
    out.insert(out.end(), std::make_move_iterator(inside.begin()), std::make_move_iterator(inside.end()));
  }
  open.pop_back();
}

// Single quotes are not escaped, so an attribute filled through this must be written in double
// quotes.
void append_escaped(std::string_view text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

// The two looks' palettes: the Modern set's desktop colours and the Classic set's lighter ones.
constexpr std::string_view kModernStyle = R"(:root { color-scheme: light dark;
  --bg: #fafafa; --fg: #2e3436; --dim: #5e5c64; --line: rgba(0, 0, 0, 0.08); --hover: rgba(0, 0, 0, 0.05);
  --current: rgba(53, 132, 228, 0.16); --current-fg: #1a5fb4; --ring: rgba(53, 132, 228, 0.6); --head-bg: #ebebeb; }
@media (prefers-color-scheme: dark) {
  :root { --bg: #242424; --fg: #ffffff; --dim: #c0bfbc; --line: rgba(255, 255, 255, 0.1);
          --hover: rgba(255, 255, 255, 0.06); --current: rgba(120, 174, 237, 0.24); --current-fg: #99c1f1;
          --ring: rgba(120, 174, 237, 0.7); --head-bg: #303030; }
}
body { font: menu; font-family: system-ui, sans-serif; }
h1 { font-size: 1.1rem; }
a { border-radius: 6px; margin: 0 6px; })";
// Both looks must define the same set of variables, as kCommonStyle reads them by name. The
// transparent left border reserves its width, so colouring it for the current page does not shift
// the text.
constexpr std::string_view kClassicStyle = R"(:root { color-scheme: light dark;
  --bg: #ffffff; --fg: #2e3436; --dim: #5e5c64; --line: #d5d0cc; --hover: rgba(0, 0, 0, 0.04);
  --current: #dbe7f6; --current-fg: #1b6acb; --ring: rgba(53, 132, 228, 0.6); --head-bg: #f6f5f4; }
@media (prefers-color-scheme: dark) {
  :root { --bg: #242424; --fg: #ffffff; --dim: #c0bfbc; --line: #1b1b1b; --hover: rgba(255, 255, 255, 0.06);
          --current: #2a4a70; --current-fg: #ffffff; --ring: rgba(120, 174, 237, 0.7); --head-bg: #303030; }
}
body { font: menu; }
h1 { font-size: 1rem; }
a { border-left: 3px solid transparent; })";
// The class names here are shared with ContentsPageHtml, which writes folder, page and heading,
// and with the script, which sets current; rename them together.
constexpr std::string_view kCommonStyle = R"(
html, body { margin: 0; padding: 0; }
body { color: var(--fg); background: var(--bg); }
h1 { margin: 0; padding: 12px; background: var(--head-bg); border-bottom: 1px solid var(--line); overflow-wrap: anywhere; }
ul { list-style: none; margin: 0; padding: 6px 0 12px; }
li.folder { padding: 12px 12px 2px; color: var(--dim); font-size: 0.85em; font-weight: bold; overflow-wrap: anywhere; }
a { display: block; padding: 5px 12px; color: inherit; text-decoration: none; outline: none; overflow-wrap: anywhere; }
a.heading { color: var(--dim); font-size: 0.9em; padding-top: 3px; padding-bottom: 3px; }
a:hover { background: var(--hover); }
a:focus-visible { outline: 2px solid var(--ring); outline-offset: -2px; }
a.current { background: var(--current); color: var(--current-fg); font-weight: bold; border-left-color: var(--current-fg); }
)";

// Marks the entry of the page the main pane shows. The viewer reports its path relative to the
// book ("birds/robin.html", "" for a page outside the book); links are compared by the same path:
// book prefix, query and fragment cut off, escapes decoded and letter case ignored.
constexpr std::string_view kScript = R"(<script>
var BOOK_PREFIX = "quillet://ebook/";
function bookPath(address) {
  var path = String(address).split("#")[0].split("?")[0];
  if (path.slice(0, BOOK_PREFIX.length).toLowerCase() === BOOK_PREFIX) path = path.slice(BOOK_PREFIX.length);
  try { path = decodeURIComponent(path); } catch (e) { }
  return path.toLowerCase();
}
function onOpenPage(path) {
  var shown = bookPath(path);
  var links = document.querySelectorAll("a.page");
  for (var i = 0; i < links.length; i++) {
    var current = shown !== "" && bookPath(links[i].href) === shown;
    links[i].classList.toggle("current", current);
    if (current) {
      links[i].setAttribute("aria-current", "page");
      if (links[i].scrollIntoViewIfNeeded) links[i].scrollIntoViewIfNeeded(); else links[i].scrollIntoView();
    } else {
      links[i].removeAttribute("aria-current");
    }
  }
}
</script>
)";

}  // namespace

// Finds h2 and h3 headings that can be linked to, in page order. All positions are found in the
// folded copy and used to cut from `html`, which works because folding keeps the length.
std::vector<PageHeading> PageHeadings(std::string_view html) {
  std::vector<PageHeading> headings;
  const std::string folded = ascii_lower(html);
  size_t at = 0;
  while ((at = folded.find('<', at)) != std::string::npos) {
    const size_t after = skip_unseen(folded, at);
    if (after != at) {
      at = after;
      continue;
    }
    // The character after the digit must end the tag name. The length test comes first and keeps
    // the three reads behind it in range.
    const bool heading = at + 3 < folded.size() && folded[at + 1] == 'h' &&
                         (folded[at + 2] == '2' || folded[at + 2] == '3') &&
                         (is_space(folded[at + 3]) || folded[at + 3] == '>');
    if (!heading) {
      ++at;
      continue;
    }
    const int level = folded[at + 2] - '0';
    const size_t tag_end = folded.find('>', at);
    if (tag_end == std::string::npos) break;
    const std::string close = "</h" + std::string(1, folded[at + 2]);
    size_t content_end = folded.find(close, tag_end);
    // A heading that is not closed takes the rest of the page as its content.
    if (content_end == std::string::npos) content_end = folded.size();
    const std::string_view content = html.substr(tag_end + 1, content_end - tag_end - 1);
    std::string anchor = attribute(html.substr(at + 1, tag_end - at - 1), "id");
    // Generators that put the id on a surrounding section link the heading to it from inside.
    for (size_t a = folded.find("<a", tag_end); anchor.empty() && a < content_end; a = folded.find("<a", a + 2)) {
      const size_t a_end = folded.find('>', a);
      if (a_end == std::string::npos) break;
      const std::string href = attribute(html.substr(a + 1, a_end - a - 1), "href");
      // "#intro" gives "intro"; a bare "#" names no place and is passed over. The first usable
      // link ends the loop, as the anchor is then no longer empty.
      if (href.size() > 1 && href[0] == '#') anchor = href.substr(1);
    }
    std::string text = seen_text(content);
    // A link such as Sphinx's "¶" is no part of the heading's words.
    while (text.ends_with("\xC2\xB6")) text = std::string(html::TrimBlanks(text.substr(0, text.size() - 2)));
    // A heading without an anchor cannot be linked to and one without words cannot be shown, so
    // both are left out.
    if (!anchor.empty() && !text.empty()) headings.push_back({level, std::move(text), std::move(anchor)});
    // Goes on from the closing tag, so a heading tag nested inside this content is not reported on
    // its own.
    at = content_end;
  }
  return headings;
}

// Starts at depth 0 with an empty relative path, so links are relative to the book folder. An
// empty `skip_dir` skips nothing.
std::vector<ContentsEntry> ReadContentsTree(const std::string& book_dir, const std::string& skip_dir, bool headings) {
  std::vector<ContentsEntry> entries;
  OpenFolders open;
  walk(fs::path(book_dir), "", 0, skip_dir.empty() ? fs::path() : fs::path(skip_dir), headings, open, entries);
  return entries;
}

std::string ContentsPageHtml(std::string_view book_name, const std::vector<ContentsEntry>& entries, ContentsLook look) {
  std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
  // This mark is what IsMadeContentsPage looks for; a page written without it would be taken for
  // the author's own and not replaced next time.
  out += kMadeContentsMark;
  out += "\n<title>Contents</title>\n<style>\n";
  out += look == ContentsLook::Modern ? kModernStyle : kClassicStyle;
  out += kCommonStyle;
  out += "</style>\n";
  out += kScript;
  out += "</head>\n<body>\n<h1>";
  append_escaped(book_name, out);
  out += "</h1>\n<nav aria-label=\"Contents\">\n<ul>\n";
  for (const ContentsEntry& e : entries) {
    // Depth 0 gives 12 pixels, the side padding of the style sheet, and each level adds 16: depth
    // 3 gives 60.
    const int indent = 12 + 16 * e.depth;
    if (e.kind == ContentsEntry::Kind::Folder) {
      out += "<li class=\"folder\" style=\"padding-left: " + std::to_string(indent) + "px\">";
      append_escaped(e.label, out);
      out += "</li>\n";
      continue;
    }
    const bool page = e.kind == ContentsEntry::Kind::Page;
    out += "<li><a class=\"";
    // The script selects only links of class page. Since it cuts off fragments before comparing,
    // headings in that class would all be marked along with their page.
    out += page ? "page" : "heading";
    // Links count from the book folder while this page lies one folder below it, so each has to
    // climb one level first.
    out += "\" style=\"padding-left: " + std::to_string(indent) + "px\" href=\"../";
    append_escaped(e.link, out);
    out += "\">";
    append_escaped(e.label, out);
    out += "</a></li>\n";
  }
  out += "</ul>\n</nav>\n</body>\n</html>\n";
  return out;
}

bool IsMadeContentsPage(std::string_view html) { return html.find(kMadeContentsMark) != std::string_view::npos; }

ContentsLook LookOfProject(const project::ProjectSnapshot& project) {
  // Any value other than "Classic", an empty one included, gives the Modern look.
  return equal_ignoring_ascii_case(project.GetParam("Compiler", "ControlBarSubDir"), "Classic") ? ContentsLook::Classic
                                                                                                : ContentsLook::Modern;
}

Result<MadeContentsPage> MakeContentsPage(const project::ProjectSnapshot& project, bool headings) {
  const ProjectPaths paths = GetProjectPaths(project);
  if (paths.book_dir.empty() || !DirectoryExists(paths.book_dir)) {
    return make_error(ErrorCode::Invalid, "the book folder does not exist; choose it first", paths.book_dir);
  }
  MadeContentsPage made;
  made.folder = WithSlash(paths.book_dir) + std::string(kContentsFolderName) + "/";
  made.page = made.folder + std::string(kContentsPageName);
  if (base::FileExists(made.page)) {
    auto old = base::ReadWholeFile(made.page);
    if (!old) return old.error();
    // Only a page carrying the mark may be replaced. This is settled before anything is written,
    // so a refusal leaves the book folder as it was.
    if (!IsMadeContentsPage(as_text(*old))) {
      return make_error(ErrorCode::Invalid,
                        "a page of yours has this name, so no contents page was made; rename or move it, and make "
                        "the contents page again",
                        made.page);
    }
  } else if (fs::exists(made.page)) {
    return make_error(ErrorCode::Invalid, "something other than a page has this name; no contents page was made",
                      made.page);
  }

  // The contents folder is passed as the one to skip, or the page from an earlier run would list
  // itself.
  const std::vector<ContentsEntry> entries = ReadContentsTree(paths.book_dir, made.folder, headings);
  for (const ContentsEntry& e : entries) made.pages += e.kind == ContentsEntry::Kind::Page ? 1 : 0;
  if (made.pages == 0) return make_error(ErrorCode::Invalid, "the book folder holds no pages", paths.book_dir);

  const std::string text = ContentsPageHtml(project.GetParam("Common", "EbookName"), entries, LookOfProject(project));
  // The folder is made only after pages were found, so a book without pages does not gain an empty
  // contents folder.
  if (!ForceDirectories(made.folder)) {
    return make_error(ErrorCode::Io, "cannot create the folder: " + base::errno_text(errno), made.folder);
  }
  if (auto st = base::WriteFileAtomically(made.page, as_bytes(text)); !st) {
    return st.error();
  }
  return made;
}

// Folder and start page are set together from one result, so the page lies inside the folder named
// beside it. MakeContentsPage works on a snapshot and leaves these settings alone, so a caller
// makes this call once the page has been written.
void UseContentsPage(project::Project& project, const MadeContentsPage& made) {
  project.SetParam("ContentsBar", "Enabled", "1");
  project.SetParam("ContentsBar", "SearchBarOnly", "0");
  project.SetParam("Compiler", "EbookContentsDir", made.folder);
  project.SetParam("Compiler", "EbookContentsDefFile", made.page);
}

}  // namespace quillet::compiler
