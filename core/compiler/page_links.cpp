// Links of web pages and where they lead.
#include "core/compiler/page_links.h"

#include "core/base/ascii.h"
#include "core/html/char_refs.h"
#include "core/protocol/archive_url.h"

namespace quillet::compiler {
namespace {

// Finds the addresses that a page's HTML points to and works out where in the archive each one
// leads. PageLinks scans the text once, front to back, and returns href and src values with
// character references decoded but blanks kept, which TrimLink can strip. LinkTarget then resolves
// one link against the page's own address, in the form PageAddress builds from an archive path. No
// state is kept between calls.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_name_char(char c) { return !is_space(c) && c != '>' && c != '/' && c != '=' && c != '"' && c != '\''; }

bool ends_with_ignoring_case(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && equal_ignoring_ascii_case(text.substr(text.size() - tail.size()), tail);
}

// The scheme of an address in lower case ("" when it has none).
std::string scheme_of(std::string_view link) {
  // A scheme must start with a letter and end at the first colon: "mailto:x" gives "mailto", while
  // "a/b:c" stops at the slash and counts as relative.
  for (size_t i = 0; i < link.size(); ++i) {
    const char c = link[i];
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c == ':') return i > 0 ? ascii_lower(link.substr(0, i)) : std::string();
    if (!alpha && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return {};
  }
  return {};
}

}  // namespace

bool IsPageName(std::string_view name) {
  return ends_with_ignoring_case(name, ".html") || ends_with_ignoring_case(name, ".htm");
}

std::vector<std::string> PageLinks(std::string_view html) {
  std::vector<std::string> links;
  size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    if (html.substr(pos, 4) == "<!--") {
      const size_t end = html.find("-->", pos + 4);
      if (end == std::string_view::npos) break;
      pos = end + 3;
      continue;
    }
    size_t i = pos + 1;
    size_t name_start = i;
    while (i < html.size() && is_name_char(html[i])) ++i;
    const std::string tag = ascii_lower(html.substr(name_start, i - name_start));
    // An end tag such as "</a>" has an empty name here, because "/" is no name character, so the
    // scan moves on to the next "<".
    if (tag.empty() || tag[0] == '!' || tag[0] == '?') {
      pos = i;
      continue;
    }
    // Attributes up to the closing ">"; quoted values may hold ">".
    while (i < html.size() && html[i] != '>') {
      if (!is_name_char(html[i])) {
        ++i;
        continue;
      }
      const size_t attr_start = i;
      while (i < html.size() && is_name_char(html[i])) ++i;
      const std::string attr = ascii_lower(html.substr(attr_start, i - attr_start));
      size_t j = i;
      while (j < html.size() && is_space(html[j])) ++j;
      // An attribute without a value leaves i just past its name, so the next round reads what
      // follows as a new attribute.
      if (j >= html.size() || html[j] != '=') continue;
      ++j;
      while (j < html.size() && is_space(html[j])) ++j;
      std::string_view value;
      if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
        const size_t close = html.find(html[j], j + 1);
        // With no closing quote the tag's end is unknown, so the links found so far are the
        // result.
        if (close == std::string_view::npos) return links;
        value = html.substr(j + 1, close - j - 1);
        i = close + 1;
      } else {
        size_t k = j;
        while (k < html.size() && !is_space(html[k]) && html[k] != '>') ++k;
        value = html.substr(j, k - j);
        i = k;
      }
      if (attr == "href" || attr == "src") {
        std::string decoded;
        html::AppendDecoded(value, decoded, /*in_attribute=*/true);
        links.push_back(std::move(decoded));
      }
    }
    pos = i;
    if (tag == "script" || tag == "style") {
      const std::string closing = "</" + tag;
      // Script and style bodies are skipped so that a "<" in them is not read as a tag. Lowering
      // ASCII keeps the length, so the offset also fits html.
      const size_t end = ascii_lower(html.substr(pos)).find(closing);
      if (end == std::string::npos) break;
      pos += end + closing.size();
    }
  }
  return links;
}

std::string TrimLink(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string LinkTarget(std::string_view page_url, const std::string& link) {
  if (link.empty() || link[0] == '#') return {};
  const std::string scheme = scheme_of(link);
  if (!scheme.empty()) return scheme == protocol::kArchiveScheme ? link : std::string();
  const std::string scheme_head = std::string(protocol::kArchiveScheme) + ":";
  if (link.starts_with("//")) return scheme_head + link;
  const size_t host_end = page_url.find('/', scheme_head.size() + 2);
  if (link[0] == '/') return std::string(page_url.substr(0, host_end)) + link;
  if (link[0] == '?') return std::string(page_url) + link;
  // The link replaces everything after the page's last slash: "b.html" on ".../birds/a.html" gives
  // ".../birds/b.html". Any "../" stays in the result.
  return std::string(page_url.substr(0, page_url.rfind('/') + 1)) + link;
}

std::string PageAddress(std::string_view archive_path) {
  std::string url = std::string(protocol::kArchiveScheme) + "://";
  for (char c : archive_path) url += c == '\\' ? '/' : c;
  return url;
}

}  // namespace quillet::compiler
