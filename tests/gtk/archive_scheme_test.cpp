// The quillet scheme in a real view: entries served with their type, decoded paths, failures that
// end one request cleanly, and a program without an archive.
#include "gtk/protocol/archive_scheme.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtk/pane/browser_pane.h"
#include "gtk/pane/callback_guard.h"
#include "tests/gtk/gtk_test.h"

namespace quillet::protocol {
namespace {

using gtktest::test_context;
using gtktest::wait_until;

Bytes bytes_of(const std::string& text) {
  Bytes out(text.size());
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<std::byte>(text[i]);
  return out;
}

// A book in memory; "ebook\bad.js" stands for an entry whose block fails to decode.
class FakeBook {
 public:
  std::map<std::string, std::string> entries;
  std::vector<std::string> requested;

  EntryLoader loader() {
    return [this](std::string_view path) -> Result<Bytes> {
      requested.emplace_back(path);
      if (path == "ebook\\bad.js") return make_error(ErrorCode::Corrupt, "damaged block");
      if (path == "ebook\\throws.js") throw std::runtime_error("loader bug");
      auto it = entries.find(std::string(path));
      return bytes_of(it == entries.end() ? "" : it->second);
    };
  }
};

class ArchiveSchemeTest : public testing::Test {
 protected:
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

TEST_F(ArchiveSchemeTest, ServesEntriesWithTheirTypeAndDecodedPaths) {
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
  EXPECT_NE(std::find(book.requested.begin(), book.requested.end(), "ebook\\a b.txt"), book.requested.end());
}

TEST_F(ArchiveSchemeTest, DamagedEntryFailsItsRequestAndThePageGoesOn) {
  book.entries["ebook\\page.html"] =
      "<script>fetch('bad.js').then(() => document.title = 'served', () => document.title = 'failed')</script>";
  ArchiveSchemeRegistration registration(test_context(), book.loader());

  pane.navigate("quillet://ebook/page.html");
  EXPECT_TRUE(wait_title("failed")) << title();

  bool failed = false;
  gulong id = g_signal_connect(pane.view(), "load-failed",
                               G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) -> gboolean {
                                 *static_cast<bool*>(data) = true;
                                 return FALSE;
                               }),
                               &failed);
  pane.navigate("quillet://ebook/bad.js");
  EXPECT_TRUE(wait_until([&] { return failed; }));
  g_signal_handler_disconnect(pane.view(), id);
}

int g_reported = 0;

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
    ASSERT_TRUE(LoadEntry("quillet://ebook/index.html"));
  }
  auto gone = LoadEntry("quillet://ebook/index.html");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().code, ErrorCode::NotFound);

  // A program that registers the scheme without an archive (empty loader).
  ArchiveSchemeRegistration no_archive(test_context(), EntryLoader());
  bool failed = false;
  gulong id = g_signal_connect(pane.view(), "load-failed",
                               G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) -> gboolean {
                                 *static_cast<bool*>(data) = true;
                                 return FALSE;
                               }),
                               &failed);
  pane.navigate("quillet://ebook/index.html");
  EXPECT_TRUE(wait_until([&] { return failed; }));
  g_signal_handler_disconnect(pane.view(), id);
  EXPECT_TRUE(book.requested.size() == 1) << "no request may reach a closed archive";
}

TEST(LoadEntryTest, ReportsAddressesThatNameNoEntry) {
  FakeBook book;
  ArchiveSchemeRegistration registration(test_context(), book.loader());
  auto bare = LoadEntry("quillet://");
  ASSERT_FALSE(bare);
  EXPECT_EQ(bare.error().code, ErrorCode::Invalid);
  auto missing = LoadEntry("quillet://EBOOK/Missing.html");
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());
  EXPECT_EQ(book.requested, std::vector<std::string>{"EBOOK\\Missing.html"});
}

}  // namespace
}  // namespace quillet::protocol
