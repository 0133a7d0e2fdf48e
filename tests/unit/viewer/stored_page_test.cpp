// Which stored last pages the viewer opens at start: addresses inside the book only.
#include "core/viewer/stored_page.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::viewer {
namespace {

struct StoredPageCase {
  // A std::string, not a char pointer, so that the row with an embedded NUL keeps the text after
  // it.
  std::string stored;
  bool restorable;
};

TEST(StoredPageTest, OnlyAddressesInsideTheBookAreOpened) {
  // Scheme and host match in any case, and a query, a fragment, dot segments or %20 do not stop a
  // page from being restored. A leading space, a user name, a port, an escaped host letter, a
  // control character or %00 does. The NUL row passes its length, 39 (26 + 1 + 12), because a
  // plain literal would end at the NUL and leave an ordinary book address.
  const StoredPageCase cases[] = {
      {"quillet://eBook/index.html", true},
      {"QUILLET://EBOOK/Chapter%201.html", true},
      {"quillet://ebook/birds/robin.html?x=1#song", true},
      {"quillet://ebook/contents/../index.html", true},
      {"quillet://Search/index.html", true},
      {"", false},
      {"quillet://", false},
      {"javascript:alert(window.external.GetEBookKey)", false},
      {"JavaScript:void(0)", false},
      {" quillet://ebook/index.html", false},
      {"https://example.org/", false},
      {"http://127.0.0.1:8000/quillet://ebook/index.html", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<script>1</script>", false},
      {"about:blank", false},
      {"quillet:ebook/index.html", false},
      {"quillet:///etc/passwd", false},
      {"quillet://user@ebook/index.html", false},
      {"quillet://ebook:80/index.html", false},
      {"quillet://%65book/index.html", false},
      {"quillet://ebook/index.html\njavascript:1", false},
      {std::string("quillet://ebook/index.html\0javascript:1", 39), false},
      {"quillet://ebook/a%00b.html", false},
      {"quillet://ebook/" + std::string(3000, 'a'), false},
      {"quillet://Data/init.html", false},
      {"Quillet://data/INIT.html#", false},
  };
  // The address is printed on failure because the rows have no names.
  for (const auto& c : cases) EXPECT_EQ(IsRestorableBookPage(c.stored), c.restorable) << c.stored;
}

}  // namespace
}  // namespace quillet::viewer
