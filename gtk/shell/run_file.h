// RunFile: the one way the programs open a file or an outside address with the desktop's default.
#pragma once

#include <string>
#include <vector>

namespace quillet::shell {

// The URI handed to the desktop for a path or address: texts with a URI scheme stay as they are,
// file paths (relative ones against the current folder) become file:// URIs; "" for "".
std::string RunFileUri(const std::string& path_or_url);

// Opens the text with the desktop's default handler and returns as soon as it is started;
// nothing waits for the started program. A path (not an address) that names an executable file
// is started as a program, in its own folder. False when nothing could be started for it (no
// program opens that kind of address or file); true also for an empty text.
bool RunFile(const std::string& path_or_url);

// Starts the program argv[0] with the arguments that follow, in the program's own folder, and
// returns at once; nothing waits for it. False when it could not be started.
bool StartProgram(const std::vector<std::string>& argv);

}  // namespace quillet::shell
