// Hits of query terms in page text, phrases in order, and snippets with their marks.
#include "core/search/page_text.h"

#include <gtest/gtest.h>

namespace quillet::search {
namespace {

// Held gives one flag for each query term, in query order, and a phrase is one term: "string
// format" followed by stephane gives two flags, not three.
TEST(PageTextTest, TermsHeldOnlyWithPhrasesInOrder) {
  TextWords words("The format string is long. Stéphane wrote it.");
  const struct {
    const char* query;
    bool whole;
    std::vector<bool> held;
  } cases[] = {
      {"\"format string\"", true, {true}},
      {"\"string format\"", true, {false}},  // both words are there, never in this order
      {"\"string format\" stephane", true, {false, true}},
      {"\"form str\"", false, {true}},  // phrase words match inside words without whole words
      {"\"form str\"", true, {false}},
      {"STEPHANE wrote", true, {true, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(words.Held(ParseQuery(c.query), c.whole), c.held) << c.query;
}

// Blanks and line breaks in a row come out as one space, and the marked text keeps its own
// spelling, so stephane marks "Stéphane". Without whole words only the matching part is marked, as
// in "se[arch]". A phrase is marked only where its words stand in order. Text cut off at the start
// leaves "..." in its place, as with the 300 x's.
TEST(PageTextTest, SnippetAroundTheFirstHitWithHitsMarked) {
  const std::string long_start(300, 'x');
  const struct {
    std::string text;
    const char* query;
    bool whole;
    const char* marked;
  } cases[] = {
      {"Alpha beta gamma.\r\nDelta   beta.", "beta", true, "Alpha [beta] gamma. Delta [beta]."},
      {"Contributed by Stéphane Wirtel", "stephane", true, "Contributed by [Stéphane] Wirtel"},
      {"a search for archives", "arch", false, "a se[arch] for [arch]ives"},
      {"the format string and string format", "\"string format\"", true, "the format string and [string format]"},
      {"Debianのパッケージを管理する", "パッケージ", true, "Debianの[パッケージ]を管理する"},
      {"no hit here", "absent", true, "no hit here"},
      {long_start + " words before the hit and after it", "hit", true, "...words before the [hit] and after it"},
  };
  for (const auto& c : cases) {
    Snippet snippet = MakeSnippet(c.text, ParseQuery(c.query), c.whole);
    EXPECT_EQ(SnippetMarked(snippet, "[", "]"), c.marked) << c.query;
  }
}

TEST(PageTextTest, SnippetIsCutAtWordsAndEscapedAsHtml) {
  std::string text = "<b> & \"hit\" ";
  for (int i = 0; i < 100; ++i) text += "filler" + std::to_string(i) + " ";
  // Asks for a length of 60; the checks below let the text, with its dots, reach 70 bytes.
  Snippet snippet = MakeSnippet(text, ParseQuery("hit"), true, 60);
  const std::string start = "&lt;b&gt; &amp; &quot;<mark>hit</mark>&quot; filler0 ";
  // The page's own brackets, ampersand and quotes are escaped, while the mark tags stay real tags.
  EXPECT_EQ(SnippetHtml(snippet).substr(0, start.size()), start);
  // Must stop the test on failure: with a shorter text, size() - 3 would wrap around to a huge
  // position and substr would throw.
  ASSERT_GE(snippet.text.size(), 3u);
  EXPECT_EQ(snippet.text.substr(snippet.text.size() - 3), "...");
  EXPECT_NE(snippet.text[snippet.text.size() - 4], 'r');  // not cut inside "fillerN"
  EXPECT_LE(snippet.text.size(), 70u);
}

// The title is left out along with the tags, entities are decoded, and the inline b element adds
// no blanks of its own, so the words around it still read as one phrase.
TEST(PageTextTest, VisibleTextLeavesMarkupOut) {
  std::string text = VisibleText(as_bytes(std::string_view("<title>Title</title><p>Caf&eacute; <b>au</b> lait</p>")));
  EXPECT_NE(text.find("Café au lait"), std::string::npos) << text;
  EXPECT_EQ(text.find_first_of("<>"), std::string::npos) << text;
  EXPECT_EQ(text.find("Title"), std::string::npos) << text;
}

}  // namespace
}  // namespace quillet::search
