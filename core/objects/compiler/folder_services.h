// The folder, name and colour services of the compiler's Common object, free of any window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet::compiler_objects {

// `dir` with a trailing "/" added when it has none ("" gives "/").
std::string BackslashDir(std::string_view dir);

// The last name of a folder path after one trailing "/" is removed: "/a/b/" gives "b".
std::string GetDirNamePart(std::string_view dir);

// True when the texts are equal once A to Z are lower-cased in both; other bytes compare exactly.
bool StrICompare(std::string_view a, std::string_view b);

// The title of a page file as the page parser reads it, blanks collapsed, or "" when the page has
// none or is no readable file of at most 4 MB (the Files page names a book after its start page).
std::string PageTitle(const std::string& path);

// The start file of a folder: index.html, else index.htm, else the first *.html file, else the
// first *.htm file (extensions in any letter case, hidden files included, names in byte order).
// Without any, and for a folder that does not exist, the folder itself with a trailing "/":
// callers tell "no start file" by that trailing "/".
std::string GetIndexFile(std::string_view dir);

// The sub-folders of `dir` as full paths ending in "/", sorted ignoring A-Z letter case; hidden
// folders (names beginning with ".") are left out. Empty for a folder that does not exist.
std::vector<std::string> ListSubDirs(std::string_view dir);

// A text colour readable on background RRGGBB: each channel whose first digit is 7 to F (either
// case) becomes 00 in "FFFFFF", the others stay FF. "" unless `bg` has exactly 6 characters.
std::string GetColorForBG(std::string_view bg);

}  // namespace quillet::compiler_objects
