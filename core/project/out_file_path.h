// GenOutFilePath: proposes an output executable's path from a book name.
#pragma once

#include <string>
#include <string_view>

#include "core/project/app_folders.h"

namespace quillet::project {

// Characters a proposed output name may not hold: each becomes "_". The "/" among them keeps
// the proposal one file inside the Output folder, whatever the book is called.
inline constexpr std::string_view kOutputNameChars = " \"*.:<>?\\|/";

// The text with every byte that occurs in `set` replaced by `replacement`; same length.
std::string ReplaceChars(std::string_view text, std::string_view set, char replacement);

// AppOutputDir + the whole book name with kOutputNameChars replaced. Books are programs that
// run by their execute bit, so the name carries no extension.
std::string GenOutFilePath(const AppFolders& folders, std::string_view book_name);

}  // namespace quillet::project
