#include "core/objects/hit_highlight.h"

#include <gtest/gtest.h>

namespace quillet::objects {
namespace {

TEST(HitHighlightTest, AutomaticColoursCycleBySixAndFixedColoursAreUsedAsConfigured) {
  search::HighlightState state{{"a", "b", "c", "d", "e", "f", "g"}, false, true, {}};
  auto automatic = HitMarks(state, config::SearchConfig{true, true, "ignored", "ignored"});
  ASSERT_EQ(automatic.size(), 7u);
  EXPECT_EQ(automatic[0].style, "color: #000000; background-color: #00FF00; font-weight: bolder;");
  EXPECT_EQ(automatic[1].style, "color: #000000; background-color: #CC3333; font-weight: bolder;");
  EXPECT_EQ(automatic[6].style, automatic[0].style);
  EXPECT_EQ(automatic[6].word, "g");
  auto fixed = HitMarks(state, config::SearchConfig{true, false, "FFEE00", "112233"});
  for (const HitMark& mark : fixed)
    EXPECT_EQ(mark.style, "color: #112233; background-color: #FFEE00; font-weight: bolder;");
}

TEST(HitHighlightTest, OnlyPagesShownBesideTheSearchPaneAfterAHighlightingQuery) {
  struct Case {
    search::HighlightState state;
    bool search_shown;
    bool expected;
  };
  const Case cases[] = {
      {{{"robin"}, false, true, {}}, true, true},
      {{{"robin"}, false, true, {}}, false, false},  // contents pane shown
      {{{"robin"}, false, false, {}}, true, false},  // the query did not ask for it
      {{{}, false, true, {}}, true, false},          // an empty query clears the words
  };
  for (const Case& c : cases) EXPECT_EQ(PageGetsHighlights(c.state, c.search_shown), c.expected);
}

TEST(HitHighlightTest, CallQuotesWordsSoTheyStayText) {
  std::string call = HighlightCall("f", {{"a\"b</script>", "s", "p", {"q"}}}, HighlightRequest{true, false});
  EXPECT_EQ(call,
            "(f)([{word:\"a\\\"b</script>\",style:\"s\",pattern:\"p\",fallback:[\"q\"]}],{mark:true,scroll:false})");
}

// Patterns find what the search finds: any case and diacritics of each letter, decomposed marks,
// whole words unless the word is Han or kana.
TEST(HitHighlightTest, PatternsFoldLettersAsTheSearchDoes) {
  auto pattern = [](const char* query, bool whole) { return HitPattern(search::ParseQuery(query).at(0), whole); };
  std::string e = pattern("e", false);
  for (const char* variant : {"\\u{45}", "\\u{E9}", "\\u{C9}", "\\u{113}"}) {
    EXPECT_NE(e.find(std::string(variant).substr(1)), std::string::npos) << variant << " in " << e;
  }
  EXPECT_NE(e.find("\\p{Mn}*"), std::string::npos);
  EXPECT_EQ(pattern("x", true).rfind("(?<!", 0), 0u);
  EXPECT_EQ(pattern("管理", true), "\\u{7BA1}\\u{7406}");
  // Words of a phrase stand with separators of the word rule between them; a whole word has no
  // character but a separator (or Han or kana) on either side.
  EXPECT_NE(pattern("\"a b\"", false).find("\\p{Mn}*[\\p{P}\\p{S}\\p{Z}\\t\\n\\r]+"), std::string::npos);
  EXPECT_NE(pattern("x", true).find("(?!(?![\\p{scx=Han}\\p{scx=Hira}\\p{scx=Kana}])[^\\p{P}\\p{S}\\p{Z}\\t\\n\\r])"),
            std::string::npos);
}

}  // namespace
}  // namespace quillet::objects
