// GenOutFilePath: the proposed output path for a book name.
#include "core/project/out_file_path.h"

namespace quillet::project {
namespace {

// Byte length of the first `count` UTF-8 characters of `text` (continuation bytes 10xxxxxx
// belong to the character before them).
size_t utf8_prefix_length(std::string_view text, size_t count) {
  size_t i = 0;
  size_t seen = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {
      if (seen == count) break;
      ++seen;
    }
    ++i;
  }
  return i;
}

}  // namespace

std::string ReplaceChars(std::string_view text, std::string_view set, char replacement) {
  std::string out(text);
  for (char& c : out) {
    if (set.find(c) != std::string_view::npos) c = replacement;
  }
  return out;
}

std::string GenOutFilePath(const AppFolders& folders, std::string_view book_name) {
  const std::string name = ReplaceChars(book_name, kOutputNameChars, '_');
  return folders.app_output_dir + name.substr(0, utf8_prefix_length(name, kOutputNameLength)) + ".exe";
}

}  // namespace quillet::project
