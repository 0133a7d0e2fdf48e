// GenOutFilePath: the proposed output path for a book name.
#include "core/project/out_file_path.h"

namespace quillet::project {
std::string ReplaceChars(std::string_view text, std::string_view set, char replacement) {
  std::string out(text);
  for (char& c : out) {
    if (set.find(c) != std::string_view::npos) c = replacement;
  }
  return out;
}

std::string GenOutFilePath(const AppFolders& folders, std::string_view book_name) {
  return folders.app_output_dir + ReplaceChars(book_name, kOutputNameChars, '_');
}

}  // namespace quillet::project
