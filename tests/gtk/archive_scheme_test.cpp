// The quillet scheme in a real view: entries served with the type of the entry actually served,
// decoded paths, failures that end one request cleanly without naming the book's file, a program
// without an archive, and outside pages kept from the book's addresses.
#include "gtk/protocol/archive_scheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtk/base/callback_guard.h"
#include "gtk/pane/browser_pane.h"
#include "tests/gtk/gtk_test.h"

namespace quillet::protocol {
namespace {

using gtktest::test_context;
using gtktest::wait_until;

// Copies the text byte for byte and adds no terminator, so the served size equals text.size(). The
// length check on big.txt relies on that.
Bytes bytes_of(const std::string& text) {
  Bytes out(text.size());
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<std::byte>(text[i]);
  return out;
}

// Second path the fake loader tries when the requested one has no entry. It has an effect only in
// a test that stores a page under it; elsewhere a missing path gives an empty ServedEntry.
constexpr const char* kNotFoundPath = "Data\\notexist.html";
// Given to make_error along with the message, so the loader's error carries a file name that a
// test can then look for in what the view shows.
constexpr const char* kBookFile = "/home/reader/books/garden-guide";

// A book in memory with the viewer's not-found substitution; "ebook\bad.js" stands for an entry
// whose block fails to decode.
class FakeBook {
 public:
  // Keyed by archive path: decoded, with backslashes, and compared with exact case.
  std::map<std::string, std::string> entries;
  // Paths in the order asked for, noted before the outcome is decided, so requests that fail,
  // throw or find nothing are counted too.
  std::vector<std::string> requested;

  // The returned function holds a pointer to this book, so the book must outlive each registration
  // that uses it.
  EntryLoader loader() {
    return [this](std::string_view path) -> Result<ServedEntry> {
      requested.emplace_back(path);
      // Both failing paths are tested before the map is searched, so a test needs no entry for
      // them.
      if (path == "ebook\\bad.js") return make_error(ErrorCode::Corrupt, "damaged block at offset 96", kBookFile);
      if (path == "ebook\\throws.js") throw std::runtime_error("loader bug");
      // The result names the path that matched, not the one asked for. With a not-found page
      // stored, "ebook\missing.png" misses on the first round, matches on the second and comes
      // back with the path "Data\notexist.html".
      for (const std::string& served : {std::string(path), std::string(kNotFoundPath)})
        if (auto it = entries.find(served); it != entries.end()) return ServedEntry{bytes_of(it->second), served};
      // Neither path exists: a successful result with empty data and an empty path, not an error.
      return ServedEntry{};
    };
  }
};

// Each test fills the book, then makes its own registration as a local, which therefore goes
// before the pane and the book do. Page scripts report their results through document.title, which
// the tests wait for.
class ArchiveSchemeTest : public testing::Test {
 protected:
  // WebKit gives null while a page has no title; that becomes an empty string so it can be
  // compared and printed.
  std::string title() const {
    const char* t = webkit_web_view_get_title(pane.view());
    return t ? t : "";
  }
  bool wait_title(const std::string& expected) {
    return wait_until([&] { return title() == expected; });
  }

  FakeBook book;
  pane::BrowserPane pane{test_context()};
};

// The page combines three results in its title: the text of a file with a space in its name, the
// length of a large file, and a colour that only the stylesheet sets. One wrong or missing entry
// changes the title or keeps it from being set.
TEST_F(ArchiveSchemeTest, ServesEntriesWithTheirTypeAndDecodedPaths) {
  // 1 << 20 is 1048576 bytes, the number expected in the title; a body cut short would give a
  // smaller one.
  std::string big(1 << 20, 'x');
  book.entries["ebook\\index.html"] =
      "<html><head><link rel=stylesheet href='style.css'></head><body><script>"
      "fetch('a%20b.txt').then(r => r.text()).then(t => fetch('big.txt').then(r => r.text()).then(b => {"
      "  document.title = t + ':' + b.length + ':' + getComputedStyle(document.body).color; }));"
      "</script></body></html>";
  book.entries["ebook\\style.css"] = "body { color: rgb(1, 2, 3) }";
  book.entries["ebook\\a b.txt"] = "spaced";
  book.entries["ebook\\big.txt"] = big;
  ArchiveSchemeRegistration registration(test_context(), book.loader());

  pane.navigate("quillet://ebook/index.html");
  ASSERT_TRUE(wait_title("spaced:1048576:rgb(1, 2, 3)")) << title();
  // The page asked for a%20b.txt, so this holds only if the escape was decoded and the slash
  // became a backslash before the loader was called.
  EXPECT_NE(std::find(book.requested.begin(), book.requested.end(), "ebook\\a b.txt"), book.requested.end());
}

// Covers both ways to meet a damaged entry: a fetch inside a page, whose promise must reject while
// the page's script goes on, and a navigation to the entry itself, which must raise load-failed.
TEST_F(ArchiveSchemeTest, DamagedEntryFailsItsRequestAndThePageGoesOn) {
  book.entries["ebook\\page.html"] =
      "<script>fetch('bad.js').then(() => document.title = 'served', () => document.title = 'failed')</script>";
  ArchiveSchemeRegistration registration(test_context(), book.loader());

  pane.navigate("quillet://ebook/page.html");
  EXPECT_TRUE(wait_title("failed")) << title();

  bool failed = false;
  gulong id =
      g_signal_connect(pane.view(), "load-failed",
                       G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) -> gboolean {
                         *static_cast<bool*>(data) = true;
                         // FALSE leaves the failure unhandled here, so WebKit still goes on to its
                         // own error page.
                         return FALSE;
                       }),
                       &failed);
  pane.navigate("quillet://ebook/bad.js");
  EXPECT_TRUE(wait_until([&] { return failed; }));
  // The pane is a fixture member and outlives this local flag; a handler left connected would
  // write through a dangling pointer on a later failure.
  g_signal_handler_disconnect(pane.view(), id);
}

TEST_F(ArchiveSchemeTest, TheErrorPageOfADamagedEntryNamesTheEntryNotTheBookFile) {
  std::string message;
  gulong id = g_signal_connect(
      pane.view(), "load-failed",
      G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) -> gboolean {
        *static_cast<std::string*>(data) = error->message;
        return FALSE;
      }),
      &message);
  ArchiveSchemeRegistration registration(test_context(), book.loader());
  pane.navigate("quillet://ebook/bad.js");
  ASSERT_TRUE(wait_until([&] { return !message.empty(); }));
  g_signal_handler_disconnect(pane.view(), id);
  // The entry's path, a colon, and the text of the loader's error, with nothing added from
  // kBookFile.
  EXPECT_EQ(message, "ebook\\bad.js: damaged block at offset 96");
  EXPECT_EQ(message.find(kBookFile), std::string::npos);
}

// The type follows the entry that is served, so the not-found page shows as a page under any
// address, and a name without a known extension is left to the engine to recognise.
TEST_F(ArchiveSchemeTest, TheTypeFollowsTheEntryServed) {
  book.entries[kNotFoundPath] = "<html><head><title>not found</title></head><body>Page not found</body></html>";
  book.entries["ebook\\start"] = "<!DOCTYPE html><html><head><title>start page</title></head><body>Hi</body></html>";
  // Markup in a text file: if it were taken for a page, its title element would set the view's
  // title to "plain".
  book.entries["ebook\\notes.txt"] = "<title>plain</title>";
  ArchiveSchemeRegistration registration(test_context(), book.loader());
  struct Case {
    const char* address;
    const char* title;
  } cases[] = {
      {"quillet://ebook/start", "start page"},
      {"quillet://ebook/missing", "not found"},
      {"quillet://ebook/missing.png", "not found"},
      {"quillet://ebook/missing.css", "not found"},
  };
  for (const Case& c : cases) {
    pane.navigate(c.address);
    EXPECT_TRUE(wait_title(c.title)) << c.address << ": " << title();
  }
  // A known extension keeps its type: text is shown as text, not run as a page.
  pane.navigate("quillet://ebook/notes.txt");
  // Success here means that no title appears, which cannot be waited for. The test waits for the
  // address instead, then leaves 300 ms in which a wrong title could still arrive.
  EXPECT_TRUE(
      wait_until([&] { return std::string(webkit_web_view_get_uri(pane.view())) == "quillet://ebook/notes.txt"; }));
  gtktest::run_for(std::chrono::milliseconds(300));
  EXPECT_NE(title(), "plain");
}

// A document of another scheme may neither frame nor show the book's addresses; the book's own
// pages may. Each case has a view of its own: the engine remembers a refusal for the rest of the
// web process.
TEST_F(ArchiveSchemeTest, OnlyTheBooksOwnPagesMayShowItsAddresses) {
  book.entries["ebook\\framed.html"] = "<script>top.postMessage('framed', '*')</script>";
  book.entries["ebook\\pic.svg"] = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
  // Collects what reached the embedding page and shows it in the title after 1500 ms. Sorting
  // makes the result independent of whether the picture or the frame came first, and puts "seen"
  // last.
  const std::string embedder =
      "<html><head><title>loading</title></head><body><script>"
      "var seen = ['seen'];"
      "addEventListener('message', function (e) { seen.push(e.data); });"
      "var img = new Image(); img.onload = function () { seen.push('picture'); }; img.src = 'quillet://ebook/pic.svg';"
      "var f = document.createElement('iframe'); f.src = 'quillet://ebook/framed.html'; document.body.appendChild(f);"
      "setTimeout(function () { document.title = seen.sort().join(','); }, 1500);"
      "</script></body></html>";
  book.entries["ebook\\embedder.html"] = embedder;
  ArchiveSchemeRegistration registration(test_context(), book.loader());
  struct Case {
    const char* base;  // the embedding document's address; empty: the book's own page
    const char* seen;
  } cases[] = {
      {"http://127.0.0.1:8/outside.html", "seen"},
      {"file:///home/reader/outside.html", "seen"},
      {"", "framed,picture,seen"},
  };
  for (const Case& c : cases) {
    // The list is checked for each case, so requests from the case before must not remain in it.
    book.requested.clear();
    pane::BrowserPane fresh{test_context()};
    if (*c.base) {
      // Loads the text directly and only gives it the base address as its own, so nothing has to
      // exist or answer there.
      webkit_web_view_load_html(fresh.view(), embedder.c_str(), c.base);
    } else {
      fresh.navigate("quillet://ebook/embedder.html");
    }
    std::string seen;
    EXPECT_TRUE(wait_until([&] {
      const char* t = webkit_web_view_get_title(fresh.view());
      seen = t ? t : "";
      // The title starts as "loading". The final one either begins with "seen" (nothing got
      // through) or has ",seen" after other words, as in "framed,picture,seen".
      return seen.rfind("seen", 0) == 0 || seen.find(",seen") != std::string::npos;
    })) << c.base;
    EXPECT_EQ(seen, c.seen) << c.base;
    if (*c.base) {
      // It is not enough that the outside page saw nothing: the loader must not have been asked at
      // all.
      EXPECT_TRUE(book.requested.empty()) << c.base << " reached the archive";
    }
  }
}

// A global because the reporter lambda captures nothing and so has nowhere else to count.
int g_reported = 0;

// An exception from the loader must become one failed fetch, seen by the page's rejection handler,
// and exactly one report.
TEST_F(ArchiveSchemeTest, ExceptionInTheLoaderIsReportedAndTheRequestStillEnds) {
  book.entries["ebook\\page.html"] =
      "<script>fetch('throws.js').then(() => document.title = 'served', () => document.title = 'failed')</script>";
  ArchiveSchemeRegistration registration(test_context(), book.loader());
  g_reported = 0;
  gtkutil::set_exception_reporter([](const char*, std::exception_ptr) noexcept { ++g_reported; });
  pane.navigate("quillet://ebook/page.html");
  EXPECT_TRUE(wait_title("failed")) << title();
  gtkutil::set_exception_reporter(nullptr);
  EXPECT_EQ(g_reported, 1);
}

TEST_F(ArchiveSchemeTest, WithoutArchiveRequestsFailInAnOrderlyWay) {
  book.entries["ebook\\index.html"] = "<title>served</title>";
  {
    ArchiveSchemeRegistration registration(test_context(), book.loader());
    // Shows that the entry can be loaded while the registration lives, so the failure after the
    // block comes from its end and not from a wrong address.
    ASSERT_TRUE(LoadEntry("quillet://ebook/index.html"));
  }
  auto gone = LoadEntry("quillet://ebook/index.html");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().code, ErrorCode::NotFound);

  // A program that registers the scheme without an archive (empty loader).
  ArchiveSchemeRegistration no_archive(test_context(), EntryLoader());
  bool failed = false;
  gulong id =
      g_signal_connect(pane.view(), "load-failed",
                       G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) -> gboolean {
                         *static_cast<bool*>(data) = true;
                         return FALSE;
                       }),
                       &failed);
  pane.navigate("quillet://ebook/index.html");
  EXPECT_TRUE(wait_until([&] { return failed; }));
  g_signal_handler_disconnect(pane.view(), id);
  // The one request is the LoadEntry call inside the block; neither the later LoadEntry nor the
  // navigation may add another.
  EXPECT_TRUE(book.requested.size() == 1) << "no request may reach a closed archive";
}

// Calls LoadEntry without a view. An address with no path is an error, while a well-formed address
// of a missing entry succeeds with an empty result.
TEST(LoadEntryTest, ReportsAddressesThatNameNoEntry) {
  FakeBook book;
  ArchiveSchemeRegistration registration(test_context(), book.loader());
  auto bare = LoadEntry("quillet://");
  ASSERT_FALSE(bare);
  EXPECT_EQ(bare.error().code, ErrorCode::Invalid);
  auto missing = LoadEntry("quillet://EBOOK/Missing.html");
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->data.empty());
  EXPECT_TRUE(missing->path.empty());
  // One element shows that the bare address never reached the loader. The capitals show that the
  // address is passed on as written, although URL parsers commonly put host names in lower case.
  EXPECT_EQ(book.requested, std::vector<std::string>{"EBOOK\\Missing.html"});
}

}  // namespace
}  // namespace quillet::protocol
