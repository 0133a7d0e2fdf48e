// Character references decoded as browsers decode them, in text and in attribute values.
#include "core/html/char_refs.h"

#include <gtest/gtest.h>

namespace quillet::html {
namespace {

// Each input is decoded twice, as page text and as an attribute value, since the two differ for
// named references without a semicolon. In an attribute such a name stays as written when a
// letter, digit or equals sign follows, which keeps "?a=1&copy=2" whole as an address. A second
// test checks how many bytes one reference takes up.
TEST(CharRefsTest, DecodesTextAndAttributeValues) {
  struct Case {
    const char* in;
    const char* text;       // as text of a page
    const char* attribute;  // as an attribute value
  } cases[] = {
      {"a&amp;b", "a&b", "a&b"},
      {"..&sol;index.html", "../index.html", "../index.html"},
      {"?a=1&copy=2", "?a=1\xC2\xA9=2", "?a=1&copy=2"},
      {"&copyright; &copy2",
       "\xC2\xA9right; \xC2\xA9"
       "2",
       "&copyright; &copy2"},
      {"&copy; &copy", "\xC2\xA9 \xC2\xA9", "\xC2\xA9 \xC2\xA9"},
      {"&notin;&notit;", "\xE2\x88\x89\xC2\xACit;", "\xE2\x88\x89&notit;"},
      {"&#x41;&#66;&#67", "ABC", "ABC"},
      {"&#x1F600;", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"&#xDFFF;&#1114112;&#0;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&#128;&#x9f;&#x8D;", "\xE2\x82\xAC\xC5\xB8\xC2\x8D", "\xE2\x82\xAC\xC5\xB8\xC2\x8D"},
      {"& &; &#; &#x; &nosuch; &", "& &; &#; &#x; &nosuch; &", "& &; &#; &#x; &nosuch; &"},
  };
  for (const Case& c : cases) {
    std::string text;
    AppendDecoded(c.in, text);
    EXPECT_EQ(text, c.text) << c.in;
    std::string attribute;
    AppendDecoded(c.in, attribute, /*in_attribute=*/true);
    EXPECT_EQ(attribute, c.attribute) << c.in;
  }
}

TEST(CharRefsTest, ReportsTheBytesAReferenceSpans) {
  std::string out;
  // The count covers the ampersand and a semicolon if there is one; 0 means that no reference
  // starts here.
  EXPECT_EQ(DecodeCharRef("&amp;x", out), 5u);
  EXPECT_EQ(DecodeCharRef("&ampx", out), 4u);
  EXPECT_EQ(DecodeCharRef("&#65x", out), 4u);
  EXPECT_EQ(DecodeCharRef("&#xZ", out), 0u);
  EXPECT_EQ(DecodeCharRef("amp;", out), 0u);
  EXPECT_EQ(DecodeCharRef("&", out), 0u);
  // One string gathers the output of all six calls, so this also shows that the three failed ones
  // added nothing.
  EXPECT_EQ(out, "&&A");
}

}  // namespace
}  // namespace quillet::html
