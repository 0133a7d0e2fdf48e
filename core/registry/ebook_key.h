// EBookKey: the per-book registry key below the current user.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/registry/reg_proc.h"

namespace quillet::registry {

inline constexpr std::string_view kEBookKeyBase = "SOFTWARE\\eBook Quillet Books";

// "SOFTWARE\eBook Quillet Books\<id>-<name>": id is the book ID read as a decimal integer (0 when
// it is empty or not a number), name the first 10 characters of the book name with blanks and
// control characters then trimmed from both ends.
std::string MakeEBookKey(std::string_view book_id, std::string_view book_name);

// Creates the key below the current user when it is missing; an existing key is left alone.
Status EnsureEBookKey(SharedRegistry& registry, std::string_view ebook_key);

}  // namespace quillet::registry
