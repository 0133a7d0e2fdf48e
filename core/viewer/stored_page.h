// Which page addresses read back from the book's registry key may be opened at start.
#pragma once

#include <string_view>

namespace quillet::viewer {

// The init page: it starts the book, so it is never a page to come back to.
inline constexpr std::string_view kInitPageAddress = "quillet://Data/init.html";

// Whether a stored last page may be opened: only an address inside this book. The book's key is
// writable by every program the reader runs, other books' pages included, so the value is outside
// input: a "javascript:" address would run in the init page with the book's window.external, and a
// web or file address would open something the book never named. Accepted is a quillet:// address
// whose folder part is a plain name, that canonicalises, holds no control character and is not the
// init page.
bool IsRestorableBookPage(std::string_view stored);

}  // namespace quillet::viewer
