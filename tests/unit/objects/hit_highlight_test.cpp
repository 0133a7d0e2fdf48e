#include "core/objects/hit_highlight.h"

#include <gtest/gtest.h>

namespace quillet::objects {
namespace {

TEST(HitHighlightTest, AutomaticColoursCycleBySixAndFixedColoursAreUsedAsConfigured) {
  search::HighlightState state{{"a", "b", "c", "d", "e", "f", "g"}, false, true};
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
      {{{"robin"}, false, true}, true, true},
      {{{"robin"}, false, true}, false, false},  // contents pane shown
      {{{"robin"}, false, false}, true, false},  // the query did not ask for it
      {{{}, false, true}, true, false},          // an empty query clears the words
  };
  for (const Case& c : cases) EXPECT_EQ(PageGetsHighlights(c.state, c.search_shown), c.expected);
}

TEST(HitHighlightTest, CallQuotesWordsSoTheyStayText) {
  std::string call = HighlightCall("f", {{"a\"b</script>", "s"}}, true);
  EXPECT_EQ(call, "(f)([{word:\"a\\\"b</script>\",style:\"s\"}],true)");
}

}  // namespace
}  // namespace quillet::objects
