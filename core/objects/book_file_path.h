// Where ExecuteFile may open a file: inside the folder that holds the book.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"

namespace quillet::objects {

// The file a page names for ExecuteFile ("Additional\tool.sh", "\" or "/" separators), relative
// to the book's folder `app_dir` (ending in "/"). "." and ".." are resolved first, and the result
// must stay inside the folder; an existing file is then resolved with its links (realpath) and
// must still lie inside the folder, and that real path is returned. A name that names nothing
// yet is returned as it lies in the folder: nothing opens it. An absolute name, a ".." that
// climbs out, a NUL byte or a link that leads out is an error naming the file.
Result<std::string> ResolveBookFile(std::string_view app_dir, std::string_view file_name);

}  // namespace quillet::objects
