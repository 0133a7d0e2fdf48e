// WriteBookConfig: the book configuration "Data\ebook.cfg" made from a project's parameters.
#pragma once

#include <string>

#include "core/base/result.h"
#include "core/config/settings_list.h"

namespace quillet::compiler {

// The project's folder and page paths, already resolved to full paths.
struct BookPaths {
  std::string book_dir;       // EbookFilesDir
  std::string start_file;     // EbookDefFile, inside book_dir
  std::string contents_dir;   // EbookContentsDir: book_dir itself or a folder inside it
  std::string contents_file;  // EbookContentsDefFile
};

// The address of a file or folder of the book folder inside the compiled book:
// "quillet://eBook/" + the path's part behind book_dir and its separator, with "\" turned to "/".
std::string BookUrl(const std::string& book_dir, const std::string& path);

// A copy of the project in the same order without its "Compiler-" and "CompilerPages-" lines,
// with Common-StartFile set, and Common-ContentsArea / Common-ContentsFile set when the left
// panel shows contents (ContentsBar-Enabled "1" and ContentsBar-SearchBarOnly not "1"). Setting
// replaces a line in place or appends it.
config::SettingsList BookConfig(const config::SettingsList& project, const BookPaths& paths);

// Writes BookConfig as CR LF lines to `path`, creating its folder first.
Status WriteBookConfig(const config::SettingsList& project, const BookPaths& paths, const std::string& path);

}  // namespace quillet::compiler
