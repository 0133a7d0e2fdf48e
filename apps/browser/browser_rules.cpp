#include "apps/browser/browser_rules.h"

#include <glib.h>

namespace quillet::browser {
namespace {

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

}  // namespace

Point CentreOn(Size size, int area_x, int area_y, int area_width, int area_height) {
  return Point{area_x + area_width / 2 - size.width / 2, area_y + area_height / 2 - size.height / 2};
}

std::string AddressToLoad(const std::string& typed) {
  std::string text = trimmed(typed);
  if (text.empty()) return {};
  if (has_scheme(text)) return text;
  if (g_file_test(text.c_str(), G_FILE_TEST_EXISTS)) {
    char* absolute = g_canonicalize_filename(text.c_str(), nullptr);
    char* uri = g_filename_to_uri(absolute, nullptr, nullptr);
    std::string result = uri ? uri : text;
    g_free(uri);
    g_free(absolute);
    return result;
  }
  return "http://" + text;
}

}  // namespace quillet::browser
