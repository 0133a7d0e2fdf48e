// The main window's minimum width and the splitter's limits.
#include "core/viewer/window_sizing.h"

#include <gtest/gtest.h>

namespace quillet::viewer {
namespace {

TEST(MinOuterWidthTest, CountsTheOpenPanelAndTheVisibleSplitter) {
  struct Case {
    MinWidthInput input;
    int expected;
  } cases[] = {
      {{0, false, 241, true, 5, 450}, 450},
      {{8, false, 241, false, 5, 450}, 458},
      {{0, true, 241, false, 5, 450}, 691},
      {{0, true, 241, true, 5, 450}, 696},
      {{8, true, 300, true, 9, 400}, 717},
  };
  for (const auto& c : cases) EXPECT_EQ(MinOuterWidth(c.input), c.expected);
}

TEST(DragLeftPanelTest, StopsAtBothLimits) {
  const SplitterLimits limits{60, 150};
  struct Case {
    int current, proposed, client, expected;
  } cases[] = {
      {241, 300, 761, 300},  // free move
      {241, 20, 761, 60},    // left limit
      {241, 700, 761, 606},  // right limit: 761 - 5 - 150
      {241, 606, 761, 606},
      {100, 150, 200, 100},  // the area cannot keep both limits
  };
  for (const auto& c : cases) EXPECT_EQ(DragLeftPanel(c.current, c.proposed, c.client, 5, limits), c.expected);
}

}  // namespace
}  // namespace quillet::viewer
