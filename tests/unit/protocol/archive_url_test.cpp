// Mapping of quillet addresses to archive paths, the comparison form, and content types.
#include "core/protocol/archive_url.h"

#include <gtest/gtest.h>

namespace quillet::protocol {
namespace {

struct PathCase {
  const char* url;
  const char* path;
};

class ParseArchiveUrlTest : public testing::TestWithParam<PathCase> {};

TEST_P(ParseArchiveUrlTest, MapsAddressToArchivePath) {
  auto path = ParseArchiveUrl(GetParam().url);
  ASSERT_TRUE(path) << path.error().describe();
  EXPECT_EQ(*path, GetParam().path);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Addresses, ParseArchiveUrlTest,
    testing::Values(PathCase{"quillet://ebook/0_0.html", "ebook\\0_0.html"},
                    PathCase{"quillet://Data/init.html", "Data\\init.html"},
                    PathCase{"quillet://eBook/table_of_contents/", "eBook\\table_of_contents"},
                    PathCase{"quillet:ebook/x.html", "ebook\\x.html"},
                    PathCase{"quillet:///start.html", "\\start.html"},
                    PathCase{"quillet://ebook/a%20b.html", "ebook\\a b.html"},
                    PathCase{"quillet://ebook/", "ebook"},
                    // empty segments name no folder, as on disk: a doubled slash is one
                    PathCase{"quillet://ebook//", "ebook"},
                    PathCase{"quillet://ebook/images//logo.png", "ebook\\images\\logo.png"},
                    PathCase{"quillet://ebook///a////b.png", "ebook\\a\\b.png"},
                    PathCase{"quillet:////start.html", "\\start.html"},
                    PathCase{"quillet://ebook/a%2F%2Fb.png", "ebook\\a\\b.png"},
                    // a browser resolves ".." against the empty segment before the disk is asked
                    PathCase{"quillet://ebook/a//../b.png", "ebook\\a\\b.png"},
                    // query and fragment name no part of the entry; an escaped '#' does
                    PathCase{"quillet://ebook/p.html#part", "ebook\\p.html"},
                    PathCase{"quillet://ebook/p.html?q=1#x", "ebook\\p.html"},
                    PathCase{"quillet://ebook/c%23.html", "ebook\\c#.html"},
                    // dot segments resolve inside the path, never above the first folder's host
                    PathCase{"quillet://ebook/a/../b/./c.html", "ebook\\b\\c.html"},
                    PathCase{"quillet://ebook/../../x.html", "ebook\\x.html"},
                    // malformed escapes stay literal, escaped bytes above 127 pass through
                    PathCase{"quillet://ebook/100%.html", "ebook\\100%.html"},
                    PathCase{"quillet://ebook/%zz%4", "ebook\\%zz%4"},
                    PathCase{"quillet://ebook/caf%C3%A9.html", "ebook\\caf\xC3\xA9.html"},
                    // names beyond ASCII reach the same entry written as they are or percent-encoded
                    PathCase{"quillet://ebook/caf\xC3\xA9/na\xC3\xAFve.html", "ebook\\caf\xC3\xA9\\na\xC3\xAFve.html"},
                    PathCase{"quillet://ebook/caf%C3%A9/na%C3%AFve.html", "ebook\\caf\xC3\xA9\\na\xC3\xAFve.html"},
                    PathCase{"quillet://ebook/%E6%97%A5%E6%9C%AC%E8%AA%9E.html",
                             "ebook\\\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.html"},
                    PathCase{"quillet://ebook/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.html#top",
                             "ebook\\\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.html"}));
// clang-format on

TEST(ParseArchiveUrlErrorTest, ReportsAddressesThatNameNothingOrCannotBeCanonicalised) {
  struct Case {
    std::string url;
    ErrorCode code;
  } cases[] = {
      {"quillet://", ErrorCode::Invalid},
      {"quillet:", ErrorCode::Invalid},
      {"quillet://#frag", ErrorCode::Invalid},
      {"quillet://ebook/a%00b.html", ErrorCode::Format},
      {"quillet://ebook/" + std::string(kMaxCanonicalUrl, 'a'), ErrorCode::Format},
  };
  for (const auto& c : cases) {
    auto path = ParseArchiveUrl(c.url);
    ASSERT_FALSE(path) << c.url.substr(0, 40);
    EXPECT_EQ(path.error().code, c.code) << c.url.substr(0, 40);
  }
}

TEST(UrlKeyTest, ComparesAddressesInOneNormalForm) {
  EXPECT_TRUE(SameUrl("quillet://EBOOK/Index.HTML", "quillet://ebook/index.html"));
  EXPECT_TRUE(SameUrl("QUILLET://Data/Init.html", "quillet://Data/init.html"));
  EXPECT_TRUE(SameUrl("quillet://ebook/a%20b.html", "quillet://ebook/a b.html"));
  EXPECT_TRUE(SameUrl("quillet://ebook/x/../p.html", "quillet://ebook/p.html"));
  EXPECT_TRUE(SameUrl("quillet://ebook/p.html#", "quillet://ebook/p.html"));
  EXPECT_FALSE(SameUrl("quillet://ebook/p.html#a", "quillet://ebook/p.html"));
  EXPECT_FALSE(SameUrl("quillet://ebook/p.html", "quillet://ebook/q.html"));
  // Only A to Z fold: other bytes keep their value.
  EXPECT_FALSE(SameUrl("quillet://ebook/\xC3\x89", "quillet://ebook/\xC3\xA9"));
}

TEST(ContentTypeForTest, ChoosesTypeByExtensionInAnyCase) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"ebook\\index.html", "text/html"},
      {"ebook\\INDEX.HTM", "text/html"},
      {"s\\site.css", "text/css"},
      {"s\\app.js", "text/javascript"},
      {"img\\a.PNG", "image/png"},
      {"img\\b.jpeg", "image/jpeg"},
      {"img\\c.svg", "image/svg+xml"},
      {"noext", ""},
      {"dir.d\\file", ""},
      {"x.unknown", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ContentTypeFor(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace quillet::protocol
