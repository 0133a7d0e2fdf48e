// Character references in HTML text (&amp;, &eacute;, &#8212;, &#x2014;), decoded as browsers do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::html {

// Appends the UTF-8 form of code point `c` to `out`; values that are no character become U+FFFD.
void AppendUtf8(char32_t c, std::string& out);

// When `text` starts with a character reference ("&" and what follows), appends its text in UTF-8
// to `out` and returns the bytes it spans; returns 0 when the "&" starts none and stays text.
// Named references are HTML's full list, matched by letter case; a name ends at ";", except the
// legacy names HTML also takes without one ("&copy 2024", "&notit;" reads as "¬it;"). Numeric
// references take decimal or hexadecimal digits with or without ";": zero, surrogates and values
// beyond U+10FFFF become U+FFFD, and 0x80 to 0x9F are read as windows-1252 ("&#150;" is an en dash).
// In an attribute value a legacy name without ";" followed by "=" or a letter or digit is no
// reference ("?a=1&copy=2" keeps its text), as in HTML.
size_t DecodeCharRef(std::string_view text, std::string& out, bool in_attribute = false);

// Appends `text` to `out` with every character reference decoded.
void AppendDecoded(std::string_view text, std::string& out, bool in_attribute = false);

}  // namespace quillet::html
