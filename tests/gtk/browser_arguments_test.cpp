// The test browser's command line, and the files of a book folder that its addresses name when
// the compiler's Preview serves that folder as the book's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/browser/browser_rules.h"

namespace quillet::browser {
namespace {

// Parsing never stops at a problem: the problem is listed, the option stays unset and the
// remaining words are still read.
TEST(BrowserArgumentsTest, TakesThePreviewsOptionsAndRefusesBadOnes) {
  const BrowserArguments all = ParseBrowserArguments(
      {"--title", "Harbour Lights", "--size", "640x480", "--root", "/books/tide/", "quillet://eBook/index.html"});
  EXPECT_EQ(all.title, "Harbour Lights");
  ASSERT_TRUE(all.size);
  EXPECT_EQ(all.size->width, 640);
  EXPECT_EQ(all.size->height, 480);
  EXPECT_EQ(all.book_root, "/books/tide/");
  EXPECT_EQ(all.start_address, "quillet://eBook/index.html");
  EXPECT_FALSE(all.automation);
  EXPECT_TRUE(all.problems.empty());

  const BrowserArguments plain = ParseBrowserArguments({"page.html", "--automation", "other.html"});
  EXPECT_EQ(plain.start_address, "page.html") << "the first address counts";
  EXPECT_TRUE(plain.automation);
  EXPECT_TRUE(plain.title.empty());
  EXPECT_FALSE(plain.size);

  // Covers a missing half, a zero, a sign, trailing text and a number too large for a 32-bit int.
  // The address check shows that the bad value is used up by --size and not taken as the start
  // address.
  for (const char* size : {"640", "0x480", "-640x480", "640x", "640x480px", "x480", "99999999999x1"}) {
    const BrowserArguments bad = ParseBrowserArguments({"--size", size, "page.html"});
    EXPECT_FALSE(bad.size) << size;
    ASSERT_EQ(bad.problems.size(), 1u) << size;
    EXPECT_EQ(bad.start_address, "page.html") << size;
  }
  const BrowserArguments missing = ParseBrowserArguments({"page.html", "--title"});
  ASSERT_EQ(missing.problems.size(), 1u);
  EXPECT_EQ(missing.problems[0], "--title needs a value");
}

// The first part must be exactly eBook, in any case, with a file path after it. A "..", "." or
// empty part rejects the whole path instead of being resolved.
TEST(BookFolderFileTest, NamesOnlyFilesInsideTheBookFolder) {
  struct Case {
    const char* archive_path;
    const char* file;  // "" for none
  };
  const Case cases[] = {
      {"eBook\\index.html", "/books/tide/index.html"},
      {"EBOOK\\sub dir\\page one.html", "/books/tide/sub dir/page one.html"},
      {"eBook\\", ""},
      {"eBook", ""},
      {"Data\\ebook.cfg", ""},
      {"ControlBar\\index.html", ""},
      {"eBookish\\index.html", ""},
      {"eBook\\..\\secret.txt", ""},
      {"eBook\\a\\.\\b.html", ""},
      {"eBook\\a\\\\b.html", ""},
  };
  for (const Case& c : cases) {
    // The same file is expected whether or not the folder ends in a slash, so no double slash may
    // appear.
    for (const char* root : {"/books/tide", "/books/tide/"}) {
      const auto file = BookFolderFile(root, c.archive_path);
      EXPECT_EQ(file.value_or(""), c.file) << c.archive_path << " in " << root;
    }
  }
  EXPECT_FALSE(BookFolderFile("", "eBook\\index.html")) << "no folder, no file";
}

}  // namespace
}  // namespace quillet::browser
