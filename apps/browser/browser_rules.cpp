// The test browser's rules apart from any window.
#include "apps/browser/browser_rules.h"

#include <glib.h>

#include <charconv>

#include "core/base/ascii.h"

namespace quillet::browser {
namespace {

// Turns text from outside into values the test browser can use, without touching a window. The
// command line becomes a BrowserArguments whose refused options are gathered as messages instead
// of stopping the parse. Typed text becomes an address by asking in turn whether it is blank, has
// a scheme or names an existing file. The functions share no state and can be called in any order;
// only the address rule looks at the disk.
bool has_scheme(const std::string& text) {
  // Two letters at least, so a drive-letter path like "C:\x" is not taken for one.
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2 || !g_ascii_isalpha(text[0])) return false;
  for (size_t i = 1; i < colon; ++i)
    if (!g_ascii_isalnum(text[i]) && text[i] != '+' && text[i] != '-' && text[i] != '.') return false;
  return true;
}

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// "800x600": two whole numbers of at least 1, else nothing.
std::optional<Size> parse_size(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  Size size;
  for (auto [part, value] : {std::pair{text.substr(0, x), &size.width}, std::pair{text.substr(x + 1), &size.height}}) {
    // from_chars takes no leading space or plus sign and reports overflow as an error. The end
    // check refuses leftovers: "800x600x2" splits at the first x, and "600x2" stops at its own x.
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), *value);
    if (error != std::errc() || end != part.data() + part.size() || *value < 1) return std::nullopt;
  }
  return size;
}

}  // namespace

BrowserArguments ParseBrowserArguments(const std::vector<std::string>& arguments) {
  BrowserArguments parsed;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    if (arg == "--automation") {
      parsed.automation = true;
    } else if (arg == "--title" || arg == "--size" || arg == "--root") {
      if (!has_value) {
        parsed.problems.push_back(arg + " needs a value");
        continue;
      }
      // The next argument is consumed whatever it looks like, so "--title --automation" sets the
      // title to "--automation" and leaves automation off.
      const std::string& value = arguments[++i];
      if (arg == "--title") parsed.title = value;
      else if (arg == "--root")
        parsed.book_root = value;
      else if (auto size = parse_size(value))
        parsed.size = size;
      else
        parsed.problems.push_back("--size " + value + ": not WIDTHxHEIGHT in whole numbers of at least 1");
    } else if (parsed.start_address.empty()) {
      parsed.start_address = arg;
    }
  }
  return parsed;
}

std::optional<std::string> BookFolderFile(const std::string& root, std::string_view archive_path) {
  constexpr std::string_view kBookFolder = "ebook\\";
  // The prefix is compared without regard to case, while the rest keeps its case for the file
  // system. The size test also refuses the bare folder.
  if (root.empty() || archive_path.size() <= kBookFolder.size() ||
      ascii_lower(archive_path.substr(0, kBookFolder.size())) != kBookFolder)
    return std::nullopt;
  // Dropping one trailing slash keeps the join single: "/books/" with "eBook\sub\page.html" gives
  // "/books/sub/page.html".
  std::string file = root.back() == '/' ? root.substr(0, root.size() - 1) : root;
  std::string_view rest = archive_path.substr(kBookFolder.size());
  while (!rest.empty()) {
    const size_t cut = rest.find('\\');
    const std::string_view segment = rest.substr(0, cut);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    file += '/';
    file += segment;
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  return file;
}

Point CentreOn(Size size, int area_x, int area_y, int area_width, int area_height) {
  // A 600x500 window on a 1024x768 area at 0,0 lands at 212,134. A window larger than the area
  // gets a position before the area's edge.
  return Point{area_x + area_width / 2 - size.width / 2, area_y + area_height / 2 - size.height / 2};
}

std::string AddressToLoad(const std::string& typed) {
  std::string text = trimmed(typed);
  if (text.empty()) return {};
  if (has_scheme(text)) return text;
  if (g_file_test(text.c_str(), G_FILE_TEST_EXISTS)) {
    char* absolute = g_canonicalize_filename(text.c_str(), nullptr);
    char* uri = g_filename_to_uri(absolute, nullptr, nullptr);
    // The URI conversion can return null, in which case the text is used as typed. The copy must
    // be made before the buffers are freed.
    std::string result = uri ? uri : text;
    g_free(uri);
    g_free(absolute);
    return result;
  }
  return "http://" + text;
}

}  // namespace quillet::browser
