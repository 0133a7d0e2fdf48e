// Links of web pages: the href and src values a page holds, and where a link of a page in a book
// leads. Shared by the link check of a compiled book and the project check of a book folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet::compiler {

// True for a name that ends in .html or .htm (any case).
bool IsPageName(std::string_view name);

// The values of every href and src attribute of a page's tags, in page order, character
// references decoded. Comments and the text of script and style elements are passed over, so
// markup written inside a script string is not taken for a link.
std::vector<std::string> PageLinks(std::string_view html);

// The link with the white space around it removed.
std::string TrimLink(std::string_view link);

// The absolute quillet address a link of the page at page_url points to, or "" when the link
// leaves the book or stays on the page.
std::string LinkTarget(std::string_view page_url, const std::string& link);

// The address under which the viewer shows the entry at archive_path ("\\" separators); a root
// entry ("\\name") has an empty host, as search results give it.
std::string PageAddress(std::string_view archive_path);

}  // namespace quillet::compiler
