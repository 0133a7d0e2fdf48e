// Building script text that native code sends to pages.
#pragma once

#include <string>
#include <string_view>

namespace quillet::scripting {

// text as a double-quoted script string literal that reads back as exactly text: backslash,
// quotes, control characters and the two line separators U+2028/U+2029 are escaped, so a value
// (a page path, say) can never end the literal and run as script.
std::string ScriptStringLiteral(std::string_view text);

}  // namespace quillet::scripting
