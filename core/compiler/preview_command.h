// PreviewCommand: the test browser's command line that shows a project's start page before the
// book is compiled.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/project/project.h"

namespace quillet::compiler {

// The test browser `browser_program` with the project's settings, as far as it takes them: the
// book's name as the window's title, the start width and height as its size, the book folder
// served as the book's own addresses (quillet://eBook/...), and the start page by its address in
// the book (a start page outside the book folder by its path). Options without a usable value
// are left out. ErrorCode::NotFound, with a text for the author, when the start page is not set
// or is no file, or the book folder is set and not there.
Result<std::vector<std::string>> PreviewCommand(const project::ProjectSnapshot& project,
                                                const std::string& browser_program);

}  // namespace quillet::compiler
