// The main window's minimum width and the splitter's limits.
#include "core/viewer/window_sizing.h"

#include <gtest/gtest.h>

#include <climits>

namespace quillet::viewer {
namespace {

TEST(MinOuterWidthTest, CountsTheOpenPanelAndTheVisibleSplitter) {
  struct Case {
    MinWidthInput input;
    int expected;
  } cases[] = {
      {{0, false, 241, true, 5, 450}, 450}, {{8, false, 241, false, 5, 450}, 458}, {{0, true, 241, false, 5, 450}, 691},
      {{0, true, 241, true, 5, 450}, 696},  {{8, true, 300, true, 9, 400}, 717},
  };
  for (const auto& c : cases) EXPECT_EQ(MinOuterWidth(c.input), c.expected);
}

TEST(DragLeftPanelTest, StopsAtBothLimits) {
  const SplitterLimits limits{60, 150};
  struct Case {
    int current, proposed, client, expected;
  } cases[] = {
      {241, 300, 761, 300},                        // free move
      {241, 20, 761, 60},                          // left limit
      {241, 700, 761, 606},                        // right limit: 761 - 5 - 150
      {241, 606, 761, 606}, {100, 150, 200, 100},  // the area cannot keep both limits
  };
  for (const auto& c : cases) EXPECT_EQ(DragLeftPanel(c.current, c.proposed, c.client, 5, limits), c.expected);
}

// Widths come from the book's configuration: any int gives the rules' answer within range.
TEST(WindowSizingExtremesTest, NeverOverflows) {
  constexpr int kMin = INT_MIN;
  constexpr int kMax = INT_MAX;
  EXPECT_EQ(MinOuterWidth({kMax, true, kMax, true, kMax, kMax}), kMax);
  EXPECT_EQ(MinOuterWidth({kMin, true, kMin, true, kMin, kMin}), 0);
  EXPECT_EQ(MinOuterWidth({8, true, kMax, true, 5, 450}), kMax);
  EXPECT_EQ(DragLeftPanel(5, kMax, kMax, kMin, SplitterLimits{kMin, kMin}), kMax);
  EXPECT_EQ(DragLeftPanel(5, kMin, kMax, kMin, SplitterLimits{kMin, kMin}), kMin);
  EXPECT_EQ(DragLeftPanel(5, 300, kMin, kMax, SplitterLimits{60, 150}), 5) << "no room: unchanged";
  EXPECT_EQ(DragLeftPanel(5, 300, kMax, 5, SplitterLimits{60, kMin}), 300);
}

}  // namespace
}  // namespace quillet::viewer
