// quilletc search: runs a query on a book's full-text index and prints the results.
#include <cstdio>

#include "apps/quilletc/commands.h"
#include "core/config/book_config.h"
#include "core/config/settings_list.h"
#include "core/search/book_index.h"
#include "core/search/do_search.h"
#include "core/search/page_text.h"
#include "core/search/posting_counts.h"

namespace quillet::cli {

namespace {
constexpr std::string_view kUsage =
    "usage: quilletc search BOOK QUERY [--any] [--whole] [--all-pages] [--contents-area PREFIX]\n"
    "                       [--title-order] [--snippets]\n"
    "Prints \"title<TAB>location\" for every page of BOOK that QUERY finds, the most relevant first:\n"
    "pages with the query's words in their title, then pages holding more of its words, words a page\n"
    "uses more often, rarer words and shorter pages weighing more. Letter case and diacritics do not\n"
    "matter; \"quoted words\" must stand in that order.\n"
    "  --any            a page needs only one of the query's words (default: all of them)\n"
    "  --whole          words match whole index words only (default: anywhere inside one)\n"
    "  --all-pages      keep contents, control-bar, search, start and not-found pages\n"
    "  --contents-area  address prefix of the contents pages to leave out (default: the book's\n"
    "                   own Common-ContentsArea)\n"
    "  --title-order    sort the results by title instead\n"
    "  --snippets       add a third column: the text around the page's first hit, hits in **stars**\n"
    "  --               ends the options (for a query that starts with \"-\")\n"
    "The book's container is not checked as a whole (quilletc verify does that); damage met on the\n"
    "way is still an error.\n";

struct SearchArgs {
  std::string book;
  std::string query;
  search::SearchOptions options;
  std::optional<std::string> contents_area;
  bool snippets = false;
  bool help = false;
};

// Flags take no value, so the shared option parser does not fit; returns nullopt on bad usage.
std::optional<SearchArgs> ParseSearchArgs(const Args& args) {
  SearchArgs parsed;
  parsed.options.order = search::ResultOrder::Rank;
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
    } else if (arg == "--title-order") {
      parsed.options.order = search::ResultOrder::Title;
    } else if (arg == "--snippets") {
      parsed.snippets = true;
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

std::string book_contents_area(archive::ArchiveReader& book) {
  if (!book.FindEntry(config::kBookConfigEntry)) return {};
  auto bytes = book.Extract(config::kBookConfigEntry);
  if (!bytes) return {};
  return config::GetCfgValue(config::LoadCfg(*bytes), "Common", "ContentsArea");
}

void write_field(std::string_view text) {
  // Tabs and line breaks would end the field or the line.
  for (char c : text) std::fputc(c == '\t' || c == '\n' || c == '\r' ? ' ' : c, stdout);
}

}  // namespace

int cmd_search(const Args& args) {
  auto parsed = ParseSearchArgs(args);
  if (!parsed) return usage_error(kUsage);
  if (parsed->help) return std::printf("%.*s", static_cast<int>(kUsage.size()), kUsage.data()), kExitOk;

  // Only the trailer's covered length is checked: a query reads a few blocks of a book that may be
  // large, and meets damage in them as block and table errors.
  auto book = open_book(parsed->book, archive::ContainerCheck::Length);
  if (!book) return kExitFailure;
  // The book's own contents area, as its viewer's search leaves it out, unless overridden.
  parsed->options.contents_area = parsed->contents_area ? *parsed->contents_area : book_contents_area(*book);
  // A query without words finds nothing: the index is not needed, not even a sound one.
  std::optional<search::BookIndex> index;
  auto stream = search::QueryHasWords(parsed->query) ? book->IndexStream() : Result<ByteView>(ByteView());
  if (!stream) return fail(stream.error());
  if (!stream->empty()) {
    auto read = search::BookIndex::Parse(*stream, book->MaxBlockOutput());
    if (!read) return fail(read.error());
    index.emplace(std::move(*read));
    // How often pages hold words matters to the relevance order only.
    if (parsed->options.order == search::ResultOrder::Rank) {
      if (auto counts = search::ReadPostingCounts(*book)) index->SetPostingCounts(std::move(*counts));
    }
  }

  search::HighlightState highlight;
  auto entry_path = [&book](uint32_t entry) { return book->EntryPath(entry); };
  search::PageTextFn page_text = [&book](uint32_t entry) -> Result<std::string> {
    auto bytes = book->Extract(book->EntryPath(entry));
    if (!bytes) return bytes.error();
    return search::VisibleText(*bytes);
  };
  auto results =
      search::DoSearch(parsed->query, parsed->options, index ? &*index : nullptr, entry_path, highlight, page_text);
  if (!results) return fail(results.error());
  for (const search::SearchResult& result : *results) {
    write_field(result.title);
    std::fputc('\t', stdout);
    write_field(result.location);
    if (parsed->snippets) {
      auto text = page_text(static_cast<uint32_t>(result.entry));
      if (!text) return fail(text.error());
      std::fputc('\t', stdout);
      write_field(
          search::SnippetMarked(search::MakeSnippet(*text, highlight.terms, parsed->options.whole_words), "**", "**"));
    }
    std::fputc('\n', stdout);
  }
  return std::fflush(stdout) == 0 ? kExitOk : fail("cannot write to stdout");
}

}  // namespace quillet::cli
