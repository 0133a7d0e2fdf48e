// Cutting a text into the messages the speech service is given.
#include "gtk/speech/speech_pieces.h"

#include <gtest/gtest.h>

namespace quillet::speech {
namespace {

// Each row gives a text, two byte limits and the exact pieces SpeechPieces must return in order;
// the parameterised test below runs once per row. Trailing spaces and line breaks stay with the
// piece they end.
struct PiecesCase {
  const char* name;
  std::string text;
  size_t first_limit, limit;
  std::vector<std::string> pieces;
};

class SpeechPiecesTest : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(SpeechPiecesTest, CutsAtTheBestBoundaryThatFits) {
  const PiecesCase& c = GetParam();
  EXPECT_EQ(SpeechPieces(c.text, c.first_limit, c.limit), c.pieces);
}

// A sentence end beats a later space: within 12 bytes "One. " is cut, though "One. Two " would
// fit. In the blank case the first limit of 2 holds until a piece is kept, so "Wo" comes out
// rather than "Word". A 3-byte limit takes one two-byte character, not half of the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechPiecesTest,
    ::testing::Values(
        PiecesCase{"Empty", "", 8, 8, {}},
        PiecesCase{"ShortTextIsOnePiece", "Hello world.", 512, 2048, {"Hello world."}},
        PiecesCase{"LastLineBreakThatFits", "ab\ncd\nefgh", 6, 6, {"ab\ncd\n", "efgh"}},
        PiecesCase{"SentenceEndBeforeASpace", "One. Two three four", 12, 12, {"One. ", "Two three ", "four"}},
        PiecesCase{"BlankPiecesLeftOut", "\n\n\nWord", 2, 4, {"Wo", "rd"}},
        PiecesCase{"CharactersStayWhole", "\xC3\xA9\xC3\xA9\xC3\xA9", 3, 3, {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}},
        PiecesCase{"FirstPieceShorterThanTheOthers", "aa bb cc dd ee ff", 3, 9, {"aa ", "bb cc dd ", "ee ff"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpeechPiecesLongTextTest, PiecesGiveTheTextBackWithinTheirLimits) {
  std::string text;
  // Every fifth line ends in a line break and the others in a sentence end, so both boundaries
  // occur.
  for (int i = 0; i < 400; ++i)
    text += "Line " + std::to_string(i) + std::string(i % 37, 'x') + (i % 5 ? " and more. " : "\n");
  auto pieces = SpeechPieces(text, 100, 700);
  ASSERT_GT(pieces.size(), 2u);
  EXPECT_LE(pieces.front().size(), 100u);
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_LE(piece.size(), 700u);
    joined += piece;
  }
  // Equality holds only because no piece here is blank; blank ones would be dropped.
  EXPECT_EQ(joined, text);
}

TEST(SpeakDataTest, LinesStartingWithADotGetAnother) {
  struct {
    std::string text, data;
  } cases[] = {
      {"plain text", "plain text"},
      {".starts with a dot", "..starts with a dot"},
      {"a\r\n.\r\nb", "a\r\n..\r\nb"},  // a line of one dot would end the data
      {"a\n.b", "a\n.b"},               // the data's lines end with CR LF only
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SpeakData(c.text), c.data) << c.text;
}

}  // namespace
}  // namespace quillet::speech
