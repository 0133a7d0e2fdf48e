// Zoom steps, limits and the stored percent.
#include "core/viewer/page_zoom.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillet::viewer {
namespace {

TEST(PageZoomTest, StepsWalkUpAndDownAndStopAtTheLimits) {
  struct Case {
    double from;
    double in;
    double out;
  };
  // Each row holds a start level, then the results of ZoomIn and ZoomOut. A level between two
  // steps goes to its neighbours, as 1.05 goes to 1.1 or 1.0. 0.6701 counts as the 0.67 step, so
  // zooming out gives 0.5 and not 0.67.
  const Case cases[] = {
      {1.0, 1.1, 0.9},  {1.1, 1.2, 1.0}, {0.67, 0.8, 0.5}, {0.6701, 0.8, 0.5},  // last digits of a read level
      {1.05, 1.1, 1.0}, {0.3, 0.5, 0.3}, {3.0, 3.0, 2.4},  {0.1, 0.5, 0.3},     // below the limit: clamped first
      {7.0, 3.0, 2.4},  {2.9, 3.0, 2.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_DOUBLE_EQ(ZoomIn(c.from), c.in);
    EXPECT_DOUBLE_EQ(ZoomOut(c.from), c.out);
  }
}

TEST(PageZoomTest, ClampKeepsLevelsInsideTheLimits) {
  EXPECT_DOUBLE_EQ(ClampZoom(0.01), kMinZoom);
  EXPECT_DOUBLE_EQ(ClampZoom(1.25), 1.25);
  EXPECT_DOUBLE_EQ(ClampZoom(40), kMaxZoom);
  // NaN compares false with both limits, so it needs its own answer. Infinity also gives the
  // default, unlike the finite 40, which stops at the maximum.
  EXPECT_DOUBLE_EQ(ClampZoom(std::numeric_limits<double>::quiet_NaN()), kDefaultZoom);
  EXPECT_DOUBLE_EQ(ClampZoom(std::numeric_limits<double>::infinity()), kDefaultZoom);
}

TEST(PageZoomTest, StoredPercentRoundTripsAndRejectsNonsense) {
  struct Case {
    int32_t stored;
    double level;
  };
  // A small positive percent is clamped, so 5 gives 0.3, but zero and negatives give the default
  // 1.0.
  const Case cases[] = {{100, 1.0}, {133, 1.33}, {30, 0.3}, {300, 3.0}, {5, 0.3}, {100000, 3.0}, {0, 1.0}, {-120, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_DOUBLE_EQ(ZoomFromStored(c.stored), c.level);
  }
  for (double level : {0.67, 1.0, 1.33, 2.4, 3.0}) EXPECT_DOUBLE_EQ(ZoomFromStored(ZoomToStored(level)), level);
  // 66.66 percent rounds to the nearest whole number instead of being truncated to 66.
  EXPECT_EQ(ZoomToStored(0.6666), 67);
  EXPECT_EQ(ZoomToStored(12.0), 300);
}

}  // namespace
}  // namespace quillet::viewer
