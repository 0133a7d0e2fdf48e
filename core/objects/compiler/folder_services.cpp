// The folder, name and colour services of the compiler's Common object.
#include "core/objects/compiler/folder_services.h"

#include <algorithm>
#include <filesystem>

#include "core/base/ascii.h"
#include "core/base/endian.h"
#include "core/base/file.h"
#include "core/html/parser_optimizer.h"

namespace quillet::compiler_objects {
namespace fs = std::filesystem;

namespace {

bool has_extension(std::string_view name, std::string_view ext) {
  // The strict size test means that a file named just ".html" does not count as having that
  // extension, while "a.HTM" does match ".htm" (5 characters against 4).
  return name.size() > ext.size() && equal_ignoring_ascii_case(name.substr(name.size() - ext.size()), ext);
}

bool is_folder(const fs::path& p) {
  std::error_code ec;
  // The error_code overload makes a missing or unreadable path answer false instead of throwing.
  return fs::is_directory(p, ec);
}

// Names of the folder's entries in byte order (the file system's own order is arbitrary here).
std::vector<std::string> entry_names(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // Both the opening and each step report through ec, so a folder that cannot be opened gives an
  // empty list, and a failure midway ends the loop with the names read so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string BackslashDir(std::string_view dir) {
  std::string out(dir);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

std::string GetDirNamePart(std::string_view dir) {
  // Just one trailing slash is dropped: "/a/b//" becomes "/a/b/", whose last name is "". A path
  // without any slash is returned whole.
  if (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
  size_t slash = dir.rfind('/');
  return std::string(slash == std::string_view::npos ? dir : dir.substr(slash + 1));
}

bool StrICompare(std::string_view a, std::string_view b) { return equal_ignoring_ascii_case(a, b); }

std::string PageTitle(const std::string& path) {
  // 4u << 20 is 4,194,304 bytes; a page of exactly that size is still read.
  constexpr std::uintmax_t kLargestPage = 4u << 20;
  std::error_code ec;
  // The type is tested first, so a folder or a missing file never gets as far as the size. If
  // file_size fails, it sets ec and the page counts as having no title.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kLargestPage || ec) return {};
  auto bytes = base::ReadWholeFile(path);
  if (!bytes) return {};
  html::HtmlParser parser;
  parser.Execute(as_text(*bytes));
  return std::string(html::TrimBlanks(html::CollapseBlanks(parser.Title())));
}

std::string GetIndexFile(std::string_view dir) {
  const std::string folder = BackslashDir(dir);
  // Every "no start file" answer is this slash-ended folder. For an empty dir it is "/", and the
  // root folder is not searched.
  if (dir.empty() || !is_folder(std::string(dir))) return folder;
  // These two names are asked for as spelled here, before any listing. An "Index.HTML" on a
  // case-sensitive file system is found by the search below, with no precedence over other pages.
  for (const char* fixed : {"index.html", "index.htm"}) {
    std::error_code ec;
    if (fs::is_regular_file(folder + fixed, ec)) return folder + fixed;
  }
  const std::vector<std::string> names = entry_names(folder);
  // The extension is the outer loop, so any .html page wins over every .htm page: with "a.htm" and
  // "b.html" the answer is "b.html".
  for (std::string_view ext : {".html", ".htm"}) {
    for (const std::string& name : names)
      if (has_extension(name, ext) && !is_folder(folder + name)) return folder + name;
  }
  return folder;
}

std::vector<std::string> ListSubDirs(std::string_view dir) {
  std::vector<std::string> out;
  if (dir.empty() || !is_folder(std::string(dir))) return out;
  const std::string folder = BackslashDir(dir);
  for (const std::string& name : entry_names(folder)) {
    if (name.front() == '.') continue;  // hidden, and "." and ".."
    if (is_folder(folder + name)) out.push_back(folder + name + "/");
  }
  // entry_names already gave byte order, and the stable sort keeps it for names that differ only
  // in case: "Docs" stays before "docs". The compared paths end in "/", which sorts after "-", so
  // "a-b/" comes before "a/".
  std::stable_sort(out.begin(), out.end(),
                   [](const std::string& a, const std::string& b) { return ascii_lower(a) < ascii_lower(b); });
  return out;
}

std::string GetColorForBG(std::string_view bg) {
  if (bg.size() != 6) return {};
  std::string out = "FFFFFF";
  for (size_t pair = 0; pair < 6; pair += 2) {
    // Only the first digit of each pair decides, upper-cased here so that "a" counts as "A". For
    // "1a2b9c" the digits 1, 2 and 9 give FF, FF and 00, so the result is "FFFF00".
    const char first = static_cast<char>(bg[pair] >= 'a' && bg[pair] <= 'z' ? bg[pair] - 32 : bg[pair]);
    if (std::string_view("789ABCDEF").find(first) != std::string_view::npos) out.replace(pair, 2, "00");
  }
  return out;
}

}  // namespace quillet::compiler_objects
