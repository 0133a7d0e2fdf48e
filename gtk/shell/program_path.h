// Where the running program's file is, and the folder a path lies in.
#pragma once

#include <string>

namespace quillet::shell {

// The running program's real path (through /proc/self/exe), else argv0, else `fallback`.
std::string OwnProgramPath(const char* argv0, const char* fallback);

// The folder of `path` with its trailing "/" ("./" for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace quillet::shell
