// Search folding: case and diacritics folded alike on both sides, other scripts' marks kept.
#include "core/text/search_fold.h"

#include <gtest/gtest.h>

namespace quillet::text {
namespace {

TEST(SearchFoldTest, FoldsCaseAndDiacriticsToBaseLetters) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"Stéphane", "stephane"},
      {"stephane", "stephane"},
      {"ÉCOLE Française", "ecole francaise"},
      {"Łódź Ørsted Đakovo Ħamrun", "lodz orsted dakovo hamrun"},
      {"e\xCC\x81t\xC3\xA9", "ete"},  // decomposed and composed accents alike
      {"ǻ Ǻ", "a a"},                 // two marks on one letter
      {"Άγιος", "αγιοσ"},
      {"Ёлка", "елка"},
      {"Straße", "straße"},                    // no diacritic: kept
      {"パッケージ ガス", "パッケージ ガス"},  // voiced marks make other kana
      {"a\xFF"
       "b",
       "a\xFF"
       "b"},  // bytes that are not UTF-8 stay
  };
  for (const auto& c : cases) EXPECT_EQ(fold_for_search(c.text), c.folded) << c.text;
}

TEST(SearchFoldTest, TellsHanAndKanaApart) {
  const struct {
    char32_t c;
    bool han_or_kana;
  } cases[] = {
      {U'漢', true}, {U'の', true}, {U'パ', true},  {U'ｱ', true},   {U'𠀀', true},
      {U'a', false}, {U'é', false}, {U'한', false}, {U'。', false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_han_or_kana(c.c), c.han_or_kana) << static_cast<uint32_t>(c.c);
  EXPECT_TRUE(has_han_or_kana("Python3の"));
  EXPECT_FALSE(has_han_or_kana("stéphane"));
}

}  // namespace
}  // namespace quillet::text
