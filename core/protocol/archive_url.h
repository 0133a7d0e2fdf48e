// quillet:// addresses: canonical form, mapping to archive paths, and content types by extension.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"

namespace quillet::protocol {

// Scheme name of archive addresses, lower case.
inline constexpr std::string_view kArchiveScheme = "quillet";
// Longest canonical address accepted; longer ones fail to canonicalise.
inline constexpr size_t kMaxCanonicalUrl = 2048;

// Percent-escapes decoded, nothing re-encoded, "." and ".." path segments resolved; everything
// else is kept as given. Fails (ErrorCode::Format) when the result would hold a NUL byte or grow
// beyond kMaxCanonicalUrl characters.
Result<std::string> CanonicalizeUrl(std::string_view url);

// The one normal form in which addresses are compared: canonical, with A to Z folded to lower
// case and one trailing "#" removed. An address that cannot be canonicalised is only case-folded.
std::string UrlKey(std::string_view url);
bool SameUrl(std::string_view a, std::string_view b);

// Archive path ("\" separators, case as given) named by a quillet address. The query and the
// fragment are cut off before decoding, so "page.html#part" names "page.html" while an escaped
// "%23" stays part of the name. Empty path segments drop out as they do on disk ("a//b.png" names
// "a\b.png"), and one trailing "/" goes. ErrorCode::Format when canonicalisation fails, ErrorCode::Invalid
// when nothing but the scheme is left.
Result<std::string> ParseArchiveUrl(std::string_view url);

// MIME type for an entry, chosen by the extension of its name (any case); empty for a name without
// a known extension, whose type the web engine then decides from the bytes.
std::string_view ContentTypeFor(std::string_view archive_path);

}  // namespace quillet::protocol
