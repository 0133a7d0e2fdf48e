// Parsing title, text and words out of pages, and compacting page lines.
#include "core/html/parser_optimizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillet::html {
namespace {

struct ParseCase {
  const char* name;
  std::vector<std::string_view> lines;
  std::string text;
  std::string title;
  std::vector<std::string_view> words;
};

TEST(ParserTest, TitleTextAndWords) {
  const ParseCase cases[] = {
      {"entities around b", {"&lt;b&gt;"}, "<b>\r\n", "", {}},
      {"amp keeps short word out", {"AT&amp;T"}, "AT&T\r\n", "", {"at"}},
      {"unknown entity and its end vanish", {"Fish &chips and peas"}, "Fish and peas\r\n", "", {"and", "fish", "peas"}},
      {"other entities", {"&quot;&apos;&copy;&nbsp;&#65;&x41;&AMP;;"}, "\"'c &;\r\n", "", {}},
      {"entity survives a tag", {"&am<b>p;x"}, "&x\r\n", "", {}},
      {"entity spans lines", {"a&am", "p;b"}, "a\r\n&b\r\n", "", {}},
      {"br splits words", {"one<br>two"}, "one\r\ntwo\r\n", "", {"one", "two"}},
      {"br with attribute", {"one<BR clear=all>two"}, "one\r\ntwo\r\n", "", {"one", "two"}},
      {"tags join words", {"wo<b>rd</b>s"}, "words\r\n", "", {"words"}},
      {"title over lines with tabs",
       {"<title>\tA\t\tbook", "  of\tpages ", "</title>body"},
       "body\r\n",
       "A book of pages",
       {"body"}},
      {"script hidden, style visible",
       {"<script language=\"js\">var hidden=1;</script>", "<style>p{color:red}</style>"},
       "p{color:red}",
       "",
       {"color", "red"}},
      {"unclosed script swallows the rest", {"seen<script>", "unseen"}, "seen", "", {"seen"}},
      {"less-than inside a script", {"<script>for (i = 0; i < n; i++) x(i);</script>after words"}, "after words\r\n", "",
       {"after", "words"}},
      {"script over lines with tags in strings",
       {"<script>", "if (a<b && c>d) s = '<p>hidden</p>';", "</SCRIPT >visible"},
       "visible\r\n",
       "",
       {"visible"}},
      {"only a whole closing tag ends a script", {"<script>x = '</scripts>'; y = '</script'", "</script>seen"},
       "seen\r\n", "", {"seen"}},
      {"closing tag at a line's end", {"<script>a<b</script", ">seen"}, "seen\r\n", "", {"seen"}},
      {"letter case folds beyond A to Z", {"\xC3\x89mile \xC3\xA9" "cole \xC3\x89" "COLE stra\xC3\x9F\xE2\x84\xAA" "elvin"},
       "\xC3\x89mile \xC3\xA9" "cole \xC3\x89" "COLE stra\xC3\x9F\xE2\x84\xAA" "elvin\r\n", "",
       {"stra\xC3\x9F" "kelvin", "\xC3\xA9" "cole", "\xC3\xA9mile"}},
      {"tag left open at the end", {"text<br"}, "text", "", {"text"}},
      {"tag across lines", {"a<b", "r>b"}, "a\r\nb\r\n", "", {}},
      {"words sorted once in any case", {"Zeta alpha ALPHA Beta zeta"}, "Zeta alpha ALPHA Beta zeta\r\n", "",
       {"alpha", "beta", "zeta"}},
      {"an open run gains a break per line", {"", "x y", ""}, "x y\r\n\r\n", "", {}},
      {"empty page", {}, "", "", {}},
  };
  THTMParser parser;
  for (const ParseCase& c : cases) {
    parser.Execute(c.lines);
    EXPECT_EQ(parser.Text(), c.text) << c.name;
    EXPECT_EQ(parser.Title(), c.title) << c.name;
    EXPECT_THAT(parser.Words(), ::testing::ElementsAreArray(c.words)) << c.name;
  }
}

TEST(ParserTest, ExecuteStartsFromClearedState) {
  THTMParser parser;
  std::vector<std::string_view> first = {"<title>Old</title><script>&am"};
  parser.Execute(first);
  std::vector<std::string_view> second = {"p;new words"};
  parser.Execute(second);
  EXPECT_EQ(parser.Title(), "");
  EXPECT_EQ(parser.Text(), "p;new words\r\n");
  EXPECT_THAT(parser.Words(), ::testing::ElementsAre("new", "words"));
}

TEST(ParserTest, ManyDistinctWordsAreAllKept) {
  std::string page;
  for (int i = 0; i < 20000; ++i) page += "w" + std::to_string(i) + " w" + std::to_string(i) + " ";
  std::vector<std::string_view> lines = {page};
  THTMParser parser;
  parser.Execute(lines);
  ASSERT_EQ(parser.Words().size(), 20000u);
  EXPECT_TRUE(std::is_sorted(parser.Words().begin(), parser.Words().end()));
  EXPECT_EQ(std::adjacent_find(parser.Words().begin(), parser.Words().end()), parser.Words().end());
}

TEST(OptimizerTest, BlankHelpers) {
  EXPECT_EQ(TrimBlanks(" \t a b \t"), "a b");
  EXPECT_EQ(TrimBlanks("\r a \n"), "\r a \n");
  EXPECT_EQ(CollapseBlanks("a  \tb\t \tc d"), "a b\tc d");
}

TEST(OptimizerTest, CompactsLinesAndDropsEmptyOnes) {
  std::vector<std::string_view> lines = {"  a   b  ", "", "\t\t", "c"};
  THTMOptimizer optimizer;
  std::string out;
  optimizer.Execute(lines, out);
  EXPECT_EQ(out, "a b\r\nc\r\n");

  THTMOptimizer keep_all;
  keep_all.TrimLines = keep_all.CollapseBlanks = keep_all.DeleteEmptyLines = false;
  out.clear();
  keep_all.Execute(lines, out);
  EXPECT_EQ(out, "  a   b  \r\n\r\n\t\t\r\nc\r\n");
}

}  // namespace
}  // namespace quillet::html
