// quilletc search: runs a query on a book's full-text index and prints the results.
#include <cstdio>

#include "apps/quilletc/commands.h"
#include "core/config/book_config.h"
#include "core/config/settings_list.h"
#include "core/search/book_index.h"
#include "core/search/do_search.h"

namespace quillet::cli {

namespace {
constexpr std::string_view kUsage =
    "usage: quilletc search BOOK QUERY [--any] [--whole] [--all-pages] [--contents-area PREFIX]\n"
    "Prints \"title<TAB>location\" for every page of BOOK that QUERY finds, sorted by title.\n"
    "  --any            a page needs only one of the query's words (default: all of them)\n"
    "  --whole          words match whole index words only (default: anywhere inside one)\n"
    "  --all-pages      keep contents, control-bar, search, start and not-found pages\n"
    "  --contents-area  address prefix of the contents pages to leave out (default: the book's\n"
    "                   own Common-ContentsArea)\n"
    "  --               ends the options (for a query that starts with \"-\")\n";

struct SearchArgs {
  std::string book;
  std::string query;
  search::SearchOptions options;
  std::optional<std::string> contents_area;
  bool help = false;
};

// Flags take no value, so the shared option parser does not fit; returns nullopt on bad usage.
std::optional<SearchArgs> ParseSearchArgs(const Args& args) {
  SearchArgs parsed;
  std::vector<std::string> positional;
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (arg == "--any") {
      parsed.options.all_words = false;
    } else if (arg == "--whole") {
      parsed.options.whole_words = true;
    } else if (arg == "--all-pages") {
      parsed.options.browser_pages_only = false;
    } else if (arg == "--contents-area" && i + 1 < args.size()) {
      parsed.contents_area = args[++i];
    } else {
      return std::nullopt;
    }
  }
  if (parsed.help) return parsed;
  if (positional.size() != 2) return std::nullopt;
  parsed.book = positional[0];
  parsed.query = positional[1];
  return parsed;
}

std::string book_contents_area(archive::TFileArch& book) {
  if (!book.FindEntry(config::kBookConfigEntry)) return {};
  auto bytes = book.Extract(config::kBookConfigEntry);
  if (!bytes) return {};
  return config::GetCfgValue(config::LoadCfg(*bytes), "Common", "ContentsArea");
}

}  // namespace

int cmd_search(const Args& args) {
  auto parsed = ParseSearchArgs(args);
  if (!parsed) return usage_error(kUsage);
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;

  auto book = open_book(parsed->book);
  if (!book) return kExitFailure;
  // The book's own contents area, as its viewer's search leaves it out, unless overridden.
  parsed->options.contents_area = parsed->contents_area ? *parsed->contents_area : book_contents_area(*book);
  // A query without words finds nothing: the index is not needed, not even a sound one.
  std::optional<search::BookIndex> index;
  auto stream = search::QueryHasWords(parsed->query) ? book->IndexStream() : Result<ByteView>(ByteView());
  if (!stream) return fail(stream.error());
  if (!stream->empty()) {
    auto read = search::BookIndex::Parse(*stream);
    if (!read) return fail(read.error());
    index.emplace(std::move(*read));
  }

  search::HighlightState highlight;
  auto entry_path = [&book](uint32_t entry) { return book->EntryPath(entry); };
  auto results = search::DoSearch(parsed->query, parsed->options, index ? &*index : nullptr, entry_path, highlight);
  if (!results) return fail(results.error());
  for (const search::SearchResult& result : *results) {
    std::fwrite(result.title.data(), 1, result.title.size(), stdout);
    std::fputc('\t', stdout);
    std::fwrite(result.location.data(), 1, result.location.size(), stdout);
    std::fputc('\n', stdout);
  }
  return std::fflush(stdout) == 0 ? kExitOk : fail("cannot write to stdout");
}

}  // namespace quillet::cli
