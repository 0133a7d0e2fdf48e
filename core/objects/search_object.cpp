// The Search script object and the book state its instances share.
#include "core/objects/search_object.h"

#include <utility>

#include "core/search/page_text.h"

namespace quillet::objects {

namespace {

using T = SearchObject;

// Answers page scripts' queries against the open book. A SearchBook holds the callbacks, the
// lazily decoded index and the highlight state, and several SearchObjects can share one. DoSearch
// and RankedSearch only build options; Run gets the index, searches, copies the query's terms and
// fills parallel lists, which the result methods then read by position. A book has to be opened
// before a query can succeed.
constexpr MemberInfo kMembers[] = {
    Member<&T::DoSearch>("DoSearch", 201, MemberKind::Method),
    Member<&T::ResultTitle>("ResultTitle", 202, MemberKind::Method),
    Member<&T::ResultLocation>("ResultLocation", 203, MemberKind::Method),
    Member<&T::HighlightEnabled>("HighlightEnabled", 219, MemberKind::Get),
    Member<&T::RankedSearch>("RankedSearch", 220, MemberKind::Method),
    Member<&T::ResultSnippet>("ResultSnippet", 221, MemberKind::Method),
};

// Scripts see only an error's message, so the message names the failing step and carries the
// detail that would otherwise sit in the context.
Error ForScript(const std::string& what, const Error& cause) {
  return make_error(cause.code, what + ": " + cause.describe());
}

// Returns a reference, so the out-of-range answer is a static string that outlives the call. With
// three results, 0 to 2 are served, while -1 and 3 give the empty string.
const std::string& At(const std::vector<std::string>& list, int32_t idx) {
  static const std::string kNone;
  if (idx < 0 || static_cast<size_t>(idx) >= list.size()) return kNone;
  return list[static_cast<size_t>(idx)];
}

}  // namespace

void SearchBook::Open(IndexStreamFn index_stream, EntryPathFn entry_path, std::string contents_area,
                      bool highlight_enabled) {
  m_index_stream = std::move(index_stream);
  m_entry_path = std::move(entry_path);
  m_contents_area = std::move(contents_area);
  m_highlight_enabled = highlight_enabled;
  // Drops the index of the previous book, so the next Index() decodes from the new stream.
  m_index.reset();
}

void SearchBook::Close() {
  m_index.reset();
  // Open() does not set this callback again, so a book opened after Close() needs a new
  // SetPostingCounts call.
  m_posting_counts = nullptr;
  m_index_stream = nullptr;
  m_entry_path = nullptr;
  m_contents_area.clear();
  m_highlight_enabled = false;
}

Result<const BookIndex*> SearchBook::Index() {
  if (!IsOpen()) return make_error(ErrorCode::Unsupported, "Search is not available: no book is open");
  if (!m_index) {
    // The lambda gathers every outcome, error or index, into one Result that can be stored whole.
    // The block bound and the posting counts are read only here, so setting them after the first
    // Index() has no effect until the index is reset.
    auto decode = [this]() -> Result<std::unique_ptr<BookIndex>> {
      auto stream = m_index_stream();
      if (!stream) return ForScript("The book's search index cannot be read", stream.error());
      if (stream->empty()) return std::unique_ptr<BookIndex>();  // the book has no index
      auto parsed = m_max_block_output ? BookIndex::Parse(*stream, m_max_block_output) : BookIndex::Parse(*stream);
      if (!parsed) return ForScript("The book's search index is damaged", parsed.error());
      auto index = std::make_unique<BookIndex>(std::move(*parsed));
      if (m_posting_counts) {
        // A missing counts entry is no error; the index is then kept without counts.
        if (auto counts = m_posting_counts()) index->SetPostingCounts(std::move(*counts));
      }
      return index;
    };
    m_index.emplace(decode());
  }
  // Tests the stored Result, not the pointer in it: a book without an index holds a null pointer
  // in a successful Result and passes on to return nullptr.
  if (!*m_index) return m_index->error();
  // m_index keeps ownership, so the pointer is valid only until the next Open() or Close().
  return static_cast<const BookIndex*>(m_index->value().get());
}

std::string SearchBook::EntryPath(uint32_t entry) const { return m_entry_path ? m_entry_path(entry) : std::string(); }

search::PageTextFn SearchBook::PageText() const {
  if (!m_entry_bytes) return {};
  // The callback is captured by value, so the returned function does not depend on this SearchBook
  // staying alive.
  return [bytes = m_entry_bytes](uint32_t entry) -> Result<std::string> {
    auto page = bytes(entry);
    if (!page) return page.error();
    return search::VisibleText(*page);
  };
}

SearchObject::SearchObject(std::shared_ptr<SearchBook> book) : m_book(std::move(book)) {}

std::span<const MemberInfo> SearchObject::MemberTable() { return kMembers; }

// m_whole_words may stay as it is: it is read only for an existing snippet slot, and Run sets it
// before making any.
void SearchObject::Clear() {
  m_result_titles.clear();
  m_result_entries.clear();
  m_result_locations.clear();
  m_terms.clear();
  m_snippets.clear();
}

Result<int32_t> SearchObject::DoSearch(std::string query, bool browser_pages_only, bool all_words, bool whole_words,
                                       bool highlight) {
  search::SearchOptions options;
  options.browser_pages_only = browser_pages_only;
  options.all_words = all_words;
  options.whole_words = whole_words;
  options.highlight = highlight;
  return Run(std::move(query), options);
}

Result<int32_t> SearchObject::RankedSearch(std::string query, bool browser_pages_only, bool all_words, bool whole_words,
                                           bool highlight) {
  search::SearchOptions options;
  options.browser_pages_only = browser_pages_only;
  options.all_words = all_words;
  options.whole_words = whole_words;
  options.highlight = highlight;
  // The one option that differs from DoSearch, which leaves the order at its default.
  options.order = search::ResultOrder::Rank;
  return Run(std::move(query), options);
}

Result<int32_t> SearchObject::Run(std::string query, const search::SearchOptions& given) {
  Clear();
  // A query without words finds nothing and clears the highlight words, even on a book whose
  // index is damaged; without a book, searching fails as ever.
  const bool needs_index = search::QueryHasWords(query) || !m_book->IsOpen();
  auto index = needs_index ? m_book->Index() : Result<const BookIndex*>(static_cast<const BookIndex*>(nullptr));
  if (!index) return index.error();
  // Copied because the contents area comes from the book, not from the script's arguments.
  search::SearchOptions options = given;
  options.contents_area = m_book->ContentsArea();
  SearchBook& book = *m_book;
  auto results = search::DoSearch(
      query, options, *index, [&book](uint32_t entry) { return book.EntryPath(entry); }, book.Highlight(),
      book.PageText());
  if (!results) return ForScript("Search failed", results.error());
  // A copy, because another Search object's query may replace the shared highlight state before
  // this object's snippets are made.
  m_terms = book.Highlight().terms;
  m_whole_words = options.whole_words;
  // One empty slot for each result; the size of this list is also the range check in
  // ResultSnippet.
  m_snippets.assign(results->size(), std::nullopt);
  // Reached only after a successful search. The highlight state is already the new one here, but
  // this object's result lists are still empty.
  book.HighlightChanged();
  for (search::SearchResult& result : *results) {
    m_result_titles.push_back(std::move(result.title));
    m_result_entries.push_back(result.entry);
    m_result_locations.push_back(std::move(result.location));
  }
  return static_cast<int32_t>(m_result_titles.size());
}

Result<std::string> SearchObject::ResultTitle(int32_t idx) { return At(m_result_titles, idx); }
Result<std::string> SearchObject::ResultLocation(int32_t idx) { return At(m_result_locations, idx); }
Result<bool> SearchObject::HighlightEnabled() { return m_book->HighlightEnabled(); }

// Made when first asked for, so a list shows its first results without reading every page.
Result<std::string> SearchObject::ResultSnippet(int32_t idx) {
  if (idx < 0 || static_cast<size_t>(idx) >= m_snippets.size()) return std::string();
  // A reference into the list, so the assignment below fills the slot and later calls for the same
  // idx skip reading the page.
  std::optional<std::string>& snippet = m_snippets[static_cast<size_t>(idx)];
  if (!snippet) {
    search::PageTextFn page_text = m_book->PageText();
    // Neither this return nor the error below fills the slot, so a later call tries again.
    if (!page_text) return std::string();
    auto text = page_text(static_cast<uint32_t>(m_result_entries[static_cast<size_t>(idx)]));
    if (!text) return ForScript("The page of this result cannot be read", text.error());
    snippet = search::SnippetHtml(search::MakeSnippet(*text, m_terms, m_whole_words));
  }
  return *snippet;
}

}  // namespace quillet::objects
