// The test browser's rules apart from any window: its command line, where the window goes, what
// the address field's text loads and which file of a book folder an address names. Its stored size
// is placement_value.h's kSize32 layout.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::browser {

struct Size {
  int width = 0;
  int height = 0;
};

// Left and top that centre a window of `size` on a work area at (area_x, area_y) of area_width x
// area_height; halves truncate toward zero.
struct Point {
  int x = 0;
  int y = 0;
};
Point CentreOn(Size size, int area_x, int area_y, int area_width, int area_height);

// The address the pane loads for a text typed, picked or given on the command line: an address
// with a scheme stays as it is, an existing file (relative ones against the current folder)
// becomes its file:// address, anything else is taken as a web address ("http://" prefixed).
// "" for blank text.
std::string AddressToLoad(const std::string& text);

// The command line. The compiler's Preview starts the browser with the project's settings:
//   browser [--automation] [--title TEXT] [--size WIDTHxHEIGHT] [--root FOLDER] [ADDRESS]
struct BrowserArguments {
  std::string start_address;          // loaded at start-up when not empty
  bool automation = false;            // the pane may be driven by WebDriver (test runs only)
  std::string title;                  // the window's title instead of the program's, when not empty
  std::optional<Size> size;           // the window's size for this run (not stored)
  std::string book_root;              // quillet://eBook/ addresses are served from this folder
  std::vector<std::string> problems;  // options that were refused, each with its reason
};
BrowserArguments ParseBrowserArguments(const std::vector<std::string>& arguments);

// The file of the book folder `root` that an archive path ("eBook\sub\page.html", as the
// scheme parses a quillet://eBook/ address) names in a compiled book; nothing for a path outside
// "eBook\", for the folder itself and for a path with "." or ".." segments.
std::optional<std::string> BookFolderFile(const std::string& root, std::string_view archive_path);

}  // namespace quillet::browser
