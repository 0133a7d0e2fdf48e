// Gathering title, text and words of pages, and compacting page lines.
#include "core/html/parser_optimizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace quillet::html {
namespace {

// Runs small pages through HtmlParser and HtmlOptimizer and compares whole results, so a stray
// blank or line end fails a case. The parser tables set out what Text(), Title() and Words()
// return for block markup, character references, hidden elements and kept text. Kept() links the
// two classes: it gives the byte ranges whose blanks and lines must survive, and the optimizer can
// take those ranges or find them by its own scan. A parser is reused over many pages in most
// tests, so each Execute has to drop what the page before it left behind.
struct ParseCase {
  const char* name;
  std::string page;
  std::string text;
  // Compared only by the loops that call Title(); in the other tables the "" is mere filler and
  // proves nothing about the title.
  std::string title;
  // Views of string literals, which live as long as the program. They must be listed folded,
  // distinct and in byte order, so a word starting with the byte C3 comes after every ASCII word.
  std::vector<std::string_view> words;
};

// U+2014, U+2013, U+FFFD and some named characters in UTF-8.
#define EM_DASH "\xE2\x80\x94"
// These have to be macros that expand to literals, because the cases join them to their neighbours
// at compile time, as in REPLACEMENT " " REPLACEMENT.
#define EN_DASH "\xE2\x80\x93"
#define REPLACEMENT "\xEF\xBF\xBD"

// A block edge or br gives one CR LF in the text and ends a word, while inline tags and comments
// leave no trace: wo<b>rd</b>s is the single word "words", and three<!---->four joins up too.
// Blanks at a block edge vanish, so "<p> one </p> <p> two </p>" gives "one", CR LF, "two" with
// nothing left of the blank between the paragraphs. The short forms <!--> and <!---> are complete
// comments, so the text after them is still read.
TEST(ParserTest, ElementsThatLayOutApartSeparateWords) {
  // clang-format off
  const ParseCase cases[] = {
      {"headings and paragraphs", "<h1>Alpha</h1><p>Bravo</p>", "Alpha\r\nBravo", "", {"alpha", "bravo"}},
      {"list items", "<ul><li>one</li><li>two</ul>", "one\r\ntwo", "", {"one", "two"}},
      {"list items left open", "<ol><li>one<li>two</ol>", "one\r\ntwo", "", {"one", "two"}},
      {"table cells", "<table><tr><th>head</th><td>one</td><td>two</td></tr><tr><td>next</td></table>",
       "head\r\none\r\ntwo\r\nnext", "", {"head", "next", "one", "two"}},
      {"definition terms", "<dl><dt>benevolent</dt><dd>dictator</dd></dl>", "benevolent\r\ndictator", "",
       {"benevolent", "dictator"}},
      {"text after a pre", "<pre>code</pre>after", "code\r\nafter", "", {"after", "code"}},
      {"sections and divs", "<section>one</section><div>two</div><blockquote>three</blockquote>",
       "one\r\ntwo\r\nthree", "", {"one", "three", "two"}},
      {"br in its forms", "one<br>two<BR clear=all>three<br/>four", "one\r\ntwo\r\nthree\r\nfour", "",
       {"four", "one", "three", "two"}},
      {"options", "<select><option>one<option>two</select>", "one\r\ntwo", "", {"one", "two"}},
      {"inline elements join", "wo<b>rd</b>s in<span class=x>li</span><a href=y>ne</a> <em>em</em>",
       "words inline em", "", {"em", "inline", "words"}},
      {"white space collapses", "  one \n\t two  \r\n", "one two", "", {"one", "two"}},
      {"block edges drop blanks", "<p> one </p> <p> two </p>", "one\r\ntwo", "", {"one", "two"}},
      {"a lone less-than is text", "one < two", "one < two", "", {"one", "two"}},
      {"attribute values may hold greater-than", "<a title=\"x>y\" data-z='>'>link</a>", "link", "", {"link"}},
      {"comments", "one <!-- <p>two</p> --> three<!---->four<!-->five<!--->six", "one threefourfivesix", "",
       {"one", "threefourfivesix"}},
      {"comment closed by --!>", "a<!-- x --!>bc", "abc", "", {"abc"}},
      {"doctype and processing instructions", "<!DOCTYPE html><?xml version=\"1.0\"?></ 1>text", "text", "",
       {"text"}},
      {"tag cut off by the end", "text<br", "text", "", {"text"}},
      {"empty page", "", "", "", {}},
  };
  // clang-format on
  HtmlParser parser;
  // One parser serves the whole table, so text, title or words surviving from one page would show
  // up as a failure in the next case.
  for (const ParseCase& c : cases) {
    parser.Execute(c.page);
    EXPECT_EQ(parser.Text(), c.text) << c.name;
    EXPECT_EQ(parser.Title(), c.title) << c.name;
    // ElementsAreArray compares number and order, so an unsorted or repeated word fails as well as
    // a missing one.
    EXPECT_THAT(parser.Words(), ::testing::ElementsAreArray(c.words)) << c.name;
  }
}

// Words of a single byte are not reported: "AT&T" gives only "at", and "A Bz" only "bz". The limit
// counts bytes, not characters, so a lone é, two bytes long, stays. U+FFFD is a separator, which
// is why the row of invalid numbers has text but no words. Without a semicolon the longest legacy
// name wins: "&notit;" becomes the not sign followed by "it;", whereas "&notin;" is a full name of
// its own. References 150 and 0x80 become U+2013 and the euro sign, but 0x81 has no such mapping
// and stays U+0081.
TEST(ParserTest, CharacterReferencesAreDecoded) {
  // clang-format off
  const ParseCase cases[] = {
      {"markup characters", "&lt;b&gt; AT&amp;T &quot;q&quot; &apos;", "<b> AT&T \"q\" '", "", {"at"}},
      {"named beyond ASCII", "caf&eacute; &Eacute;t&eacute; na&iuml;ve", "caf\xC3\xA9 \xC3\x89t\xC3\xA9 na\xC3\xAFve",
       "", {"caf\xC3\xA9", "na\xC3\xAFve", "\xC3\xA9t\xC3\xA9"}},
      {"names are case-sensitive", "&AMP; &Amp; &eacute; &EACUTE;", "& &Amp; \xC3\xA9 &EACUTE;", "",
       {"amp", "eacute", "\xC3\xA9"}},
      {"numeric", "&#8212; &#x2014; &#X2014; &#65;&#x42;", EM_DASH " " EM_DASH " " EM_DASH " AB", "", {"ab"}},
      {"numeric without semicolon", "&#65 &#x42z", "A Bz", "", {"bz"}},
      {"no character becomes U+FFFD", "&#0; &#xD800; &#x110000; &#99999999999999;",
       REPLACEMENT " " REPLACEMENT " " REPLACEMENT " " REPLACEMENT, "", {}},
      {"C1 controls read as windows-1252", "&#150; &#x80; &#x81;", EN_DASH " \xE2\x82\xAC \xC2\x81", "",
       {"\xC2\x81"}},
      {"legacy names without semicolon", "&copy 2024 &notit; &notin; &ampx", "\xC2\xA9 2024 \xC2\xACit; \xE2\x88\x89 &x",
       "", {"2024", "it"}},
      {"names that need their semicolon", "&hellip &hellip;", "&hellip \xE2\x80\xA6", "", {"hellip"}},
      {"unknown names and bare ampersands stay", "Fish &chips & &#; &#x; &", "Fish &chips & &#; &#x; &", "",
       {"chips", "fish"}},
      {"multi-character references", "&NotEqualTilde;", "\xE2\x89\x82\xCC\xB8", "", {"\xCC\xB8"}},
      {"non-breaking spaces are blanks", "one&nbsp;two\xC2\xA0three&#160;four", "one two three four", "",
       {"four", "one", "three", "two"}},
  };
  // clang-format on
  HtmlParser parser;
  // The title is left unchecked here; references inside a title are covered by the next test.
  for (const ParseCase& c : cases) {
    parser.Execute(c.page);
    EXPECT_EQ(parser.Text(), c.text) << c.name;
    EXPECT_THAT(parser.Words(), ::testing::ElementsAreArray(c.words)) << c.name;
  }
}

// Title text goes to Title() alone, neither to Text() nor to Words(). The first title element
// counts even when it is empty, and later ones are dropped altogether, including one inside an
// svg. A script ends only where the whole name is followed by a character that can end a tag name,
// so "</scripts>" and "</script'" are still script, while "</SCRIPT >" closes it. Templates nest:
// in the nested case the "c" after the inner end tag is still hidden.
TEST(ParserTest, TitleAndTextReadersNeverSee) {
  // clang-format off
  const ParseCase cases[] = {
      {"title over lines, references decoded", "<title>\t6. Expressions\n  &#8212;\tPython </title>body",
       "body", "6. Expressions " EM_DASH " Python", {"body"}},
      {"only the first title", "<title>One</title>x<svg><title>Two</title></svg>", "x", "One", {}},
      {"first title empty", "<title></title><title>Two</title>", "", "", {}},
      {"markup inside a title is text", "<TITLE>a <b>bold</b> &amp; c</TITLE>", "", "a <b>bold</b> & c", {}},
      {"style, script, noscript and template", 
       "<style>p{color:red}</style><script>var hidden=1;</script><noscript>enable</noscript>"
       "<template><p>later</p></template>seen",
       "seen", "", {"seen"}},
      {"nested templates", "<template>a<template>b</template>c</template>seen", "seen", "", {"seen"}},
      {"less-than and strings inside a script",
       "<script>if (a<b && c>d) s = '<p>hidden</p>';\n</SCRIPT >visible", "visible", "", {"visible"}},
      {"only a whole closing tag ends a script",
       "<script>x = '</scripts>'; y = '</script'\n</script>seen", "seen", "", {"seen"}},
      {"unclosed script swallows the rest", "seen<script>unseen", "seen", "", {"seen"}},
      {"style with a comment-like body", "<style><!-- p{} --></style>shown", "shown", "", {"shown"}},
  };
  // clang-format on
  HtmlParser parser;
  // Hidden content must be missing from the words as well as from the text, so all three results
  // are compared.
  for (const ParseCase& c : cases) {
    parser.Execute(c.page);
    EXPECT_EQ(parser.Text(), c.text) << c.name;
    EXPECT_EQ(parser.Title(), c.title) << c.name;
    EXPECT_THAT(parser.Words(), ::testing::ElementsAreArray(c.words)) << c.name;
  }
}

// Blanks stay as they are here, but each line end becomes CR LF. In the first case "\r\n\r" after
// the "b" counts as two ends, CR LF and then a lone CR, which leaves one empty line before the
// "c". References are decoded in pre and textarea but not in xmp or plaintext.
TEST(ParserTest, KeptTextKeepsItsBlanksAndLines) {
  // clang-format off
  const ParseCase cases[] = {
      {"pre", "<p>x</p><pre>  a\n    b\r\n\rc</pre>", "x\r\n  a\r\n    b\r\n\r\nc", "", {}},
      {"code in pre", "<pre><code>def  f():\n    return</code></pre>", "def  f():\r\n    return", "",
       {"def", "return"}},
      {"textarea decodes references", "<textarea>a &amp;  b</textarea>", "a &  b", "", {}},
      {"xmp does not", "<xmp>&amp;  <b></xmp>", "&amp;  <b>", "", {"amp"}},
      {"plaintext runs to the end", "<plaintext></plaintext>x", "</plaintext>x", "", {"plaintext"}},
  };
  // clang-format on
  HtmlParser parser;
  for (const ParseCase& c : cases) {
    parser.Execute(c.page);
    EXPECT_EQ(parser.Text(), c.text) << c.name;
    EXPECT_THAT(parser.Words(), ::testing::ElementsAreArray(c.words)) << c.name;
  }
}

// Text() keeps the letters as written; only the words are folded. The Kelvin sign folds to a plain
// k, and sorting happens on the folded form, so école comes before émile. The literals are split
// after some escapes because a hex escape takes in every hex digit that follows: "\xA9" and "cole"
// written as one would read the c as part of the number.
TEST(ParserTest, WordsAreFoldedSortedAndDistinct) {
  // clang-format off
  const ParseCase cases[] = {
      {"letter case folds beyond A to Z", "\xC3\x89mile \xC3\xA9" "cole \xC3\x89" "COLE stra\xC3\x9F\xE2\x84\xAA" "elvin",
       "\xC3\x89mile \xC3\xA9" "cole \xC3\x89" "COLE stra\xC3\x9F\xE2\x84\xAA" "elvin", "",
       {"stra\xC3\x9F" "kelvin", "\xC3\xA9" "cole", "\xC3\xA9mile"}},
      {"words sorted once in any case", "Zeta alpha ALPHA Beta zeta", "Zeta alpha ALPHA Beta zeta", "",
       {"alpha", "beta", "zeta"}},
  };
  // clang-format on
  HtmlParser parser;
  for (const ParseCase& c : cases) {
    parser.Execute(c.page);
    EXPECT_EQ(parser.Text(), c.text) << c.name;
    EXPECT_THAT(parser.Words(), ::testing::ElementsAreArray(c.words)) << c.name;
  }
}

TEST(ParserTest, ExecuteStartsFromClearedState) {
  HtmlParser parser;
  // Leaves a title, an open pre and an open template behind. If any of that outlived the call, the
  // second page would be hidden, kept verbatim or given the old title.
  parser.Execute("<title>Old</title><pre>x<template>");
  parser.Execute("new words");
  EXPECT_EQ(parser.Title(), "");
  EXPECT_EQ(parser.Text(), "new words");
  EXPECT_THAT(parser.Words(), ::testing::ElementsAre("new", "words"));
  // The first page's pre gave a range whose offsets mean nothing in the second page.
  EXPECT_TRUE(parser.Kept().empty());
}

TEST(ParserTest, ManyDistinctWordsAreAllKept) {
  std::string page;
  // Each word is written twice in a row, so 40000 occurrences must come down to 20000 words. The
  // shortest, "w0", has two bytes and so is not dropped as too short.
  for (int i = 0; i < 20000; ++i) page += "w" + std::to_string(i) + " w" + std::to_string(i) + " ";
  HtmlParser parser;
  parser.Execute(page);
  // Stops the test on a wrong count, before the order is looked at.
  ASSERT_EQ(parser.Words().size(), 20000u);
  EXPECT_TRUE(std::is_sorted(parser.Words().begin(), parser.Words().end()));
  // is_sorted accepts equal neighbours, so this is the check for repetitions; in a sorted list
  // equal words would stand side by side.
  EXPECT_EQ(std::adjacent_find(parser.Words().begin(), parser.Words().end()), parser.Words().end());
}

// The kept ranges as the text they cover.
std::vector<std::string> KeptTexts(std::string_view page) {
  HtmlParser parser;
  parser.Execute(page);
  std::vector<std::string> texts;
  // Ranges are byte offsets into the page with the end excluded. The texts are copied into
  // strings, so they do not depend on the parser, which is gone after the return.
  for (auto [begin, end] : parser.Kept()) texts.emplace_back(page.substr(begin, end - begin));
  return texts;
}

// A range covers the content between the tags, not the tags themselves. Nested pre elements are
// counted, so the outer range runs to its own end tag. A script inside a pre gets no range of its
// own, and the "</pre>" in its text does not end the outer one.
TEST(ParserTest, KeptRangesFollowTheMarkup) {
  struct Case {
    const char* name;
    std::string page;
    // An empty list means no range at all, which differs from one range with nothing in it.
    std::vector<std::string> kept;
  } cases[] = {
      {"every kind",
       "<pre>a</pre><script>b</script><style>c</style><textarea>d</textarea><xmp>e</xmp>"
       "<listing>f</listing>",
       {"a", "b", "c", "d", "e", "f"}},
      {"plaintext to the end", "x<plaintext>a</plaintext>\nb", {"a</plaintext>\nb"}},
      {"nested markup and pre", "<pre><code>a</code><pre>b</pre>c</pre>d", {"<code>a</code><pre>b</pre>c"}},
      {"raw text inside pre is part of it", "<pre><script>a</pre></script>b</pre>", {"<script>a</pre></script>b"}},
      {"letter case", "<PRE class=x>a</Pre ><ScRiPt>b</SCRIPT>", {"a", "b"}},
      {"attribute holding greater-than", "<pre title=\"a>b\" data-x='>'>c</pre>", {"c"}},
      {"unclosed pre", "<pre>a\n  b", {"a\n  b"}},
      {"stray end tag", "</pre>x<pre>y</pre></pre>", {"y"}},
      {"inside a comment", "<!-- <pre> -->x", {}},
      {"inside an attribute", "<a title='<pre>'>x</a>", {}},
      {"inside a script", "<script>s='<pre>'</script>x", {"s='<pre>'"}},
      {"pre-like names", "<pres>a</pres><prefix>b", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeptTexts(c.page), c.kept) << c.name;
}

TEST(OptimizerTest, BlankHelpers) {
  EXPECT_EQ(TrimBlanks(" \t a b \t"), "a b");
  // Only space and tab are blanks. The outermost characters here are CR and LF, so nothing is
  // trimmed, not even the spaces next to them.
  EXPECT_EQ(TrimBlanks("\r a \n"), "\r a \n");
  // A run shrinks to its first character: space, space, tab becomes a space, and tab, space, tab
  // becomes a tab.
  EXPECT_EQ(CollapseBlanks("a  \tb\t \tc d"), "a b\tc d");
}

TEST(OptimizerTest, CompactsLinesAndDropsEmptyOnes) {
  std::string page = "  a   b  \n\n\t\t\nc";
  HtmlOptimizer optimizer;
  std::string out;
  // The first line shrinks to "a b", the empty line and the one of two tabs are dropped, and the
  // "c" gains a line end it did not have.
  optimizer.Execute(page, out);
  EXPECT_EQ(out, "a b\r\nc\r\n");

  HtmlOptimizer keep_all;
  // All three steps are on by default, as the run above shows. With them off, line ends are still
  // rewritten as CR LF and the last line still gets one.
  keep_all.TrimLines = keep_all.CollapseBlanks = keep_all.DeleteEmptyLines = false;
  out.clear();
  keep_all.Execute(page, out);
  EXPECT_EQ(out, "  a   b  \r\n\r\n\t\t\r\nc\r\n");
}

// Compacting stops at the edges of a kept range even in the middle of a line: "   x  <pre>  a  "
// becomes "x <pre>  a  ", trimmed in front, collapsed before the tag and untouched after it.
// Blanks before "</pre>" lie inside the range and stay. A blank next to an ordinary tag shrinks to
// one but is not removed, as in "<p> a b </p>".
TEST(OptimizerTest, KeepsTheLinesOfCodeAsWritten) {
  struct Case {
    const char* name;
    // A std::string, so that it can hold a NUL. The last case passes its length, 18, because
    // building from the literal alone would already stop at the NUL and the optimizer would never
    // see it.
    std::string page;
    std::string out;
  } cases[] = {
      {"pre among compacted lines",
       "<div>\n   <pre>\n  def f():\n      return 1\n\n  \t x  y  \n</pre>\n   <p>  a   b  </p>\n\n",
       "<div>\r\n<pre>\r\n  def f():\r\n      return 1\r\n\r\n  \t x  y  \r\n</pre>\r\n<p> a b </p>\r\n"},
      {"code nested in pre", "<pre><code>  a\n\n    b  </code></pre>   after  ",
       "<pre><code>  a\r\n\r\n    b  </code></pre> after\r\n"},
      {"line partly kept", "   x  <pre>  a  \n  b  </pre>  y   ", "x <pre>  a  \r\n  b  </pre> y\r\n"},
      {"textarea", "<textarea>\n  x   y\n\n</textarea>  ", "<textarea>\r\n  x   y\r\n\r\n</textarea>\r\n"},
      {"listing", "<listing>\n  x   y\n\n</listing>", "<listing>\r\n  x   y\r\n\r\n</listing>\r\n"},
      {"xmp", "<xmp>\n  x   y\n\n</xmp>", "<xmp>\r\n  x   y\r\n\r\n</xmp>\r\n"},
      {"script", "<script>\n  var s = `a\n\n   b`;\n</script>",
       "<script>\r\n  var s = `a\r\n\r\n   b`;\r\n</script>\r\n"},
      {"style", "  <style>\n  p  {  }\n\n</style>", "<style>\r\n  p  {  }\r\n\r\n</style>\r\n"},
      {"plaintext to the end", "<plaintext>\n  a\n\n  </plaintext>  \n",
       "<plaintext>\r\n  a\r\n\r\n  </plaintext>  \r\n"},
      {"letter case of tags", "<PRE class=x>  a\n  b</PrE>  c  ", "<PRE class=x>  a\r\n  b</PrE> c\r\n"},
      {"attribute holding greater-than", "<pre title=\"a>b\">  x\n\n  y</pre>",
       "<pre title=\"a>b\">  x\r\n\r\n  y</pre>\r\n"},
      {"a pre in a comment is none", "<!-- <pre> -->\n   a   b\n\n", "<!-- <pre> -->\r\na b\r\n"},
      {"unclosed pre to the end", "<pre>\n  a\n\n  b\n", "<pre>\r\n  a\r\n\r\n  b\r\n"},
      {"line ends normalised", "<pre>a\rb\r\n\nc</pre>", "<pre>a\r\nb\r\n\r\nc</pre>\r\n"},
      {"blanks before the end tag are content", "<pre>a\n    </pre>\n  x", "<pre>a\r\n    </pre>\r\nx\r\n"},
      {"stops at a NUL", std::string("<pre>  a\0  b</pre>", 18), "<pre>  a\r\n"},
  };
  HtmlOptimizer optimizer;
  for (const Case& c : cases) {
    std::string out;
    optimizer.Execute(c.page, out);
    EXPECT_EQ(out, c.out) << c.name;
    // The parser's ranges give the same result as the optimizer's own scan.
    HtmlParser parser;
    parser.Execute(c.page);
    std::string given;
    // The ranges are offsets into the page last parsed, so the parser must have run on this same
    // page.
    optimizer.Execute(c.page, parser.Kept(), given);
    EXPECT_EQ(given, c.out) << c.name;
  }
}

}  // namespace
}  // namespace quillet::html
