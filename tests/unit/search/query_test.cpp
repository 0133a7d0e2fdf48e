// Query terms and the word matching rule.
#include "core/search/query.h"

#include <gtest/gtest.h>

namespace quillet::search {
namespace {

// Writes the terms as one string, with " | " between terms and quotes around phrases, so that one
// comparison covers their order, their words and the phrase flag.
std::string Describe(const std::vector<QueryTerm>& terms) {
  std::string out;
  for (const QueryTerm& term : terms) {
    if (!out.empty()) out += " | ";
    if (term.phrase) out += "\"";
    for (size_t i = 0; i < term.words.size(); ++i) out += (i ? " " : "") + term.words[i];
    if (term.phrase) out += "\"";
  }
  return out;
}

TEST(ParseQueryTest, WordsAndQuotedPhrasesFolded) {
  const struct {
    const char* query;
    const char* terms;
  } cases[] = {
      {"Hello, World -- hello", "hello | world | hello"},
      {"\"string format\" Stéphane", "\"string format\" | stephane"},
      {"a \"b\" c", "a | b | c"},                    // a quoted single word is a word
      {"\"open quote only", "open | quote | only"},  // a lone quote separates
      {"\"\" \" , \"", ""},
      {"x \"one two\" \"three four\"", "x | \"one two\" | \"three four\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(ParseQuery(c.query)), c.terms) << c.query;
}

// Next to Latin letters a Latin query needs a real word boundary: é and full-width letters count
// as letters, so "apt" is not found in "caféapt". Japanese words are found inside a longer run
// even with whole words on. An empty query matches nothing.
TEST(WordMatchesTest, WholeWordsExceptInsideJapaneseText) {
  const struct {
    const char* query;
    const char* word;
    bool whole;
    bool matches;
    // A byte offset into word, not a count of characters: six kana of three bytes each stand
    // before 管理, which gives 18. Compared only when matches is true.
    size_t at;
  } cases[] = {
      {"arch", "search", false, true, 2},
      {"arch", "search", true, false, 0},
      {"search", "search", true, true, 0},
      {"パッケージ", "パッケージの管理", true, true, 0},
      {"管理", "パッケージの管理", true, true, 18},
      {"管理", "管", true, false, 0},
      // A Latin word written against Japanese letters or their punctuation stands apart.
      {"dpkg", "dpkgコマンド", true, true, 0},
      {"zebrafish", "東京のzebrafish。", true, true, 9},
      {"apt", "（apt）", true, true, 3},
      {"apt", "aptitudeコマンド", true, false, 0},
      {"apt", "東京のaptitude", true, false, 0},
      {"apt", "caféapt", true, false, 0},
      {"apt", "ａｐｔapt", true, false, 0},
      {"apt", "aptの説明とaptitude", true, true, 0},
      {"itude", "aptの説明とaptitude", true, false, 0},
      {"", "anything", false, false, 0},
  };
  for (const auto& c : cases) {
    // No row expects 99, so a match that does not set the offset fails the check below.
    size_t at = 99;
    EXPECT_EQ(WordMatches(c.query, c.word, c.whole, &at), c.matches) << c.query << " in " << c.word;
    if (c.matches) {
      EXPECT_EQ(at, c.at) << c.query << " in " << c.word;
    }
  }
}

}  // namespace
}  // namespace quillet::search
