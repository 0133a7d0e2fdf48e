// quillet:// addresses: canonical form, mapping to archive paths, and content types by extension.
#include "core/protocol/archive_url.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "core/base/ascii.h"

namespace quillet::protocol {
namespace {

// Length of "scheme:" at the front, 0 when the text does not start with a scheme.
size_t scheme_length(std::string_view url) {
  for (size_t i = 0; i < url.size(); ++i) {
    char c = url[i];
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c == ':') return i > 0 ? i + 1 : 0;
    if (!alpha && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return 0;
  }
  return 0;
}

// Resolves "." and ".." segments of a path the way relative references are resolved; ".." never
// climbs above the start of the path.
std::string remove_dot_segments(std::string_view path) {
  bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> kept;
  bool ends_in_dir = false;
  size_t pos = absolute ? 1 : 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(pos, end - pos);
    bool last = end == path.size();
    ends_in_dir = false;
    if (segment == ".") {
      ends_in_dir = true;
    } else if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      ends_in_dir = true;
    } else {
      kept.push_back(segment);
    }
    pos = end + 1;
    if (last) break;
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  if (ends_in_dir && !kept.empty()) out += '/';
  return out;
}

Result<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 && hex_digit_value(text[i + 2]) >= 0) {
      c = static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
      i += 2;
    }
    if (c == '\0') return make_error(ErrorCode::Format, "address holds a NUL character", std::string(text));
    out += c;
  }
  return out;
}

}  // namespace

Result<std::string> CanonicalizeUrl(std::string_view url) {
  size_t head = scheme_length(url);
  if (url.substr(head).starts_with("//")) {
    size_t authority_end = url.find_first_of("/?#", head + 2);
    head = authority_end == std::string_view::npos ? url.size() : authority_end;
  }
  size_t path_end = url.find_first_of("?#", head);
  if (path_end == std::string_view::npos) path_end = url.size();

  std::string raw(url.substr(0, head));
  raw += remove_dot_segments(url.substr(head, path_end - head));
  raw += url.substr(path_end);
  auto decoded = percent_decode(raw);
  if (!decoded) return decoded.error();
  if (decoded->size() > kMaxCanonicalUrl)
    return make_error(ErrorCode::Format, "address is too long", std::string(url.substr(0, 64)));
  return decoded;
}

std::string UrlKey(std::string_view url) {
  auto canonical = CanonicalizeUrl(url);
  std::string key = ascii_lower(canonical ? std::string_view(*canonical) : url);
  if (!key.empty() && key.back() == '#') key.pop_back();
  return key;
}

bool SameUrl(std::string_view a, std::string_view b) { return UrlKey(a) == UrlKey(b); }

Result<std::string> ParseArchiveUrl(std::string_view url) {
  std::string_view without_suffix = url.substr(0, url.find_first_of("?#"));
  auto canonical = CanonicalizeUrl(without_suffix);
  if (!canonical) return canonical.error();

  // The scheme and its colon are cut by length: the engine only hands this scheme's addresses here.
  std::string_view rest(*canonical);
  rest.remove_prefix(std::min(rest.size(), kArchiveScheme.size() + 1));
  if (rest.starts_with("//")) rest.remove_prefix(2);
  if (rest.empty()) return make_error(ErrorCode::Invalid, "address names no archive entry", std::string(url));

  // An address keeps empty segments ("images//logo.png"), but a folder on disk has no entry without
  // a name, so a browser reading the same files from disk opens "images/logo.png": runs of "/"
  // name one folder step here too.
  std::string path;
  path.reserve(rest.size());
  for (char c : rest) {
    if (c == '/' && !path.empty() && path.back() == '\\') continue;
    path.push_back(c == '/' ? '\\' : c);
  }
  if (path.back() == '\\') path.pop_back();
  return path;
}

std::string_view ContentTypeFor(std::string_view archive_path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kTypes{{
      {"html", "text/html"},        {"htm", "text/html"},       {"xhtml", "application/xhtml+xml"},
      {"css", "text/css"},          {"js", "text/javascript"},  {"mjs", "text/javascript"},
      {"json", "application/json"}, {"txt", "text/plain"},      {"xml", "text/xml"},
      {"svg", "image/svg+xml"},     {"png", "image/png"},       {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},       {"bmp", "image/bmp"},
      {"ico", "image/x-icon"},      {"webp", "image/webp"},     {"wav", "audio/wav"},
      {"mp3", "audio/mpeg"},        {"ogg", "audio/ogg"},       {"mp4", "video/mp4"},
      {"webm", "video/webm"},       {"woff", "font/woff"},      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},          {"pdf", "application/pdf"},
  }};
  size_t name_start = archive_path.find_last_of("\\/");
  std::string_view name = archive_path.substr(name_start == std::string_view::npos ? 0 : name_start + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string extension = ascii_lower(name.substr(dot + 1));
    for (const auto& [ext, type] : kTypes)
      if (ext == extension) return type;
  }
  return {};
}

}  // namespace quillet::protocol
