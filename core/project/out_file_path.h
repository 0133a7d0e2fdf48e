// GenOutFilePath: proposes an output executable's path from a book name.
#pragma once

#include <string>
#include <string_view>

#include "core/project/app_folders.h"

namespace quillet::project {

// Characters a proposed output name may not hold: each becomes "_". A "/" stays.
inline constexpr std::string_view kOutputNameChars = " \"*.:<>?\\|";
// Characters of the book name kept in the proposed file name.
inline constexpr size_t kOutputNameLength = 15;

// The text with every byte that occurs in `set` replaced by `replacement`; same length.
std::string ReplaceChars(std::string_view text, std::string_view set, char replacement);

// AppOutputDir + the book name with kOutputNameChars replaced, cut to 15 characters, + ".exe".
// The name is UTF-8: the cut counts characters and never splits one.
std::string GenOutFilePath(const AppFolders& folders, std::string_view book_name);

}  // namespace quillet::project
