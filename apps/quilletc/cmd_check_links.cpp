// quilletc check-links: every href and src of a book's pages that points into the book must name
// an entry of its archive.
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "apps/quilletc/commands.h"
#include "core/compiler/page_links.h"
#include "core/protocol/archive_url.h"

namespace quillet::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: quilletc check-links BOOK\n"
    "Reads every HTML page of BOOK and checks that each href and src attribute that points into the\n"
    "book names an entry of its archive. Outside addresses (http:, mailto:, javascript: and any other\n"
    "scheme but quillet:) and links to an anchor of the same page are skipped. Prints one line per\n"
    "broken link, \"PAGE: LINK\", and exits 1 when there is any; exits 0 when every link resolves.\n";

}  // namespace

int cmd_check_links(const Args& args) {
  auto parsed = parse_args(args, {}, kUsage);
  if (!parsed) return kExitUsage;
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;
  if (parsed->positional.size() != 1) return usage_error(kUsage);
  auto book = open_book(parsed->positional[0]);
  if (!book) return kExitFailure;

  size_t pages = 0;
  size_t checked = 0;
  size_t broken = 0;
  // Entries are visited by number and those whose name is no page name are passed over. An entry
  // that cannot be extracted ends the whole command with an error instead of counting as a broken
  // link.
  for (uint32_t e = 0; e < book->EntryCount(); ++e) {
    const std::string path = book->EntryPath(e);
    if (!compiler::IsPageName(path)) continue;
    ++pages;
    auto bytes = book->Extract(path);
    if (!bytes) return fail(bytes.error());
    // The view points into bytes without copying, so bytes must stay alive and unchanged while the
    // links of this page are read.
    const std::string_view html(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const std::string page_url = compiler::PageAddress(path);
    // The set starts empty for each page, so a dead link is printed once per page but counted at
    // each occurrence. A page that holds the same dead link three times prints one line and adds 3
    // to broken.
    std::set<std::string> reported;
    for (const std::string& raw : compiler::PageLinks(html)) {
      const std::string link = compiler::TrimLink(raw);
      // The link is resolved against the page's own address. An empty result marks a link that is
      // not to be checked, so it enters neither checked nor broken.
      const std::string address = compiler::LinkTarget(page_url, link);
      if (address.empty()) continue;
      ++checked;
      auto target = protocol::ParseArchiveUrl(address);
      // An address that does not parse as an archive address counts as broken, just like one that
      // parses but names no entry.
      if (target && book->FindEntry(*target)) continue;
      ++broken;
      if (reported.insert(link).second) std::printf("%s: %s\n", path.c_str(), link.c_str());
    }
  }
  // The totals go to stderr, which leaves stdout with nothing but the lines for broken links.
  std::fprintf(stderr, "%zu pages, %zu links into the book, %zu broken\n", pages, checked, broken);
  if (std::fflush(stdout) != 0) return fail("cannot write to stdout");
  return broken == 0 ? kExitOk : kExitFailure;
}

}  // namespace quillet::cli
