// Which page addresses read back from the book's registry key may be opened at start.
#include "core/viewer/stored_page.h"

#include "core/base/ascii.h"
#include "core/protocol/archive_url.h"

namespace quillet::viewer {
namespace {

constexpr std::string_view kBookPrefix = "quillet://";

// The part after "quillet://" up to the path names an archive folder ("eBook", "Data"...): a
// plain name, without user, port or escapes that could make it anything else.
bool is_folder_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

bool IsRestorableBookPage(std::string_view stored) {
  if (stored.size() <= kBookPrefix.size() || ascii_lower(stored.substr(0, kBookPrefix.size())) != kBookPrefix)
    return false;
  for (char c : stored)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  std::string_view rest = stored.substr(kBookPrefix.size());
  if (!is_folder_name(rest.substr(0, rest.find_first_of("/?#")))) return false;
  if (!protocol::CanonicalizeUrl(stored)) return false;
  return !protocol::SameUrl(stored, kInitPageAddress);
}

}  // namespace quillet::viewer
