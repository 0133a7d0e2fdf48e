// Where the main window opens.
#include "core/viewer/window_placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace quillet::viewer {
namespace {

const Rect kPrimary{0, 0, 1280, 1024};

struct PlacementCase {
  const char* name;
  bool restore_size;
  bool restore_position;
  std::optional<StoredPlacement> stored;
  std::vector<Rect> work_areas;
  Placement expected;
};

class DecidePlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(DecidePlacementTest, Decides) {
  const PlacementCase& c = GetParam();
  PlacementInput input{c.restore_size, c.restore_position, c.stored, 760, 460, kPrimary, c.work_areas};
  EXPECT_EQ(DecidePlacement(input), c.expected);
}

const std::vector<Rect> kOneMonitor{{0, 0, 1280, 994}};
const std::vector<Rect> kTwoMonitors{{0, 0, 1280, 994}, {1280, 0, 1920, 1080}};
const StoredPlacement kStored{900, 500, 100, 50};
const StoredPlacement kOnSecond{900, 500, 2000, 300};

INSTANTIATE_TEST_SUITE_P(
    Cases, DecidePlacementTest,
    testing::Values(
        PlacementCase{"NeitherOptionKeepsBuiltInSizeAndLeavesPosition", false, false, kStored, kOneMonitor,
                      Placement{769, 466, {}, {}}},
        PlacementCase{"NothingStoredCentresInitialSize", true, true, {}, kOneMonitor, Placement{760, 460, 260, 282}},
        PlacementCase{"SizeAndPosition", true, true, kStored, kOneMonitor, Placement{900, 500, 100, 50}},
        PlacementCase{"SizeOnlyCentresStoredSize", true, false, kStored, kOneMonitor, Placement{900, 500, 190, 262}},
        PlacementCase{"PositionOnlyKeepsInitialSize", false, true, kStored, kOneMonitor, Placement{760, 460, 100, 50}},
        PlacementCase{"OnSecondMonitor", true, true, kOnSecond, kTwoMonitors, Placement{900, 500, 2000, 300}},
        PlacementCase{"MonitorGoneCentres", true, true, kOnSecond, kOneMonitor, Placement{900, 500, 190, 262}},
        PlacementCase{"PartlyVisibleStays", true, true, StoredPlacement{900, 500, -850, -400}, kOneMonitor,
                      Placement{900, 500, -850, -400}},
        PlacementCase{"JustOffTheLeftEdgeCentres", true, true, StoredPlacement{900, 500, -900, 10}, kOneMonitor,
                      Placement{900, 500, 190, 262}},
        PlacementCase{"NonPositiveStoredSizeKeepsInitialSize", true, true, StoredPlacement{0, -32768, 100, 50},
                      kOneMonitor, Placement{760, 460, 100, 50}},
        PlacementCase{"NegativeStoredWidthCentresInitialSize", true, false, StoredPlacement{-900, 500, 0, 0},
                      kOneMonitor, Placement{760, 460, 260, 282}},
        // A size larger than the work area, stored or initial (as on a small or scaled screen), is cut
        // to the work area; a centred window is centred at the cut size.
        PlacementCase{"StoredSizeLargerThanTheScreenIsCut", true, true, StoredPlacement{2198, 1474, 0, 0}, kOneMonitor,
                      Placement{1280, 994, 0, 0}},
        PlacementCase{"StoredSizeIsCutToTheMonitorItStandsOn", true, true, StoredPlacement{2198, 1474, 1300, 0},
                      kTwoMonitors, Placement{1920, 1080, 1300, 0}},
        PlacementCase{"CentredSizeIsCutToThePrimaryWorkArea", true, false, StoredPlacement{2198, 1474, 0, 0},
                      kOneMonitor, Placement{1280, 994, 0, 15}},
        PlacementCase{"OddSizeTruncates", true, true, StoredPlacement{901, 501, 0, 0}, std::vector<Rect>{},
                      Placement{901, 501, 190, 262}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(CentredTest, UsesTheMonitorsOffset) {
  EXPECT_EQ(Centred(400, 300, Rect{1280, 100, 1920, 1080}), (Placement{400, 300, 2040, 490}));
}

// The initial size comes from the book's configuration and the monitors from the desktop: any int
// gives the rules' answer clamped to the int range, never an overflow (see -fsanitize=undefined).
TEST(PlacementExtremesTest, NeverOverflows) {
  constexpr int kMin = INT_MIN;
  constexpr int kMax = INT_MAX;
  EXPECT_EQ(Centred(kMin, kMin, Rect{kMax, kMax, kMax, kMax}), (Placement{kMin, kMin, kMax, kMax}));
  EXPECT_EQ(Centred(kMax, kMax, Rect{kMin, kMin, 0, 0}), (Placement{kMax, kMax, kMin, kMin}));
  // A huge initial size at a stored place overlaps the work area that holds its corner, and is cut
  // to that work area.
  PlacementInput huge{false, true, kStored, kMax, kMax, kPrimary, kOneMonitor};
  EXPECT_EQ(DecidePlacement(huge), (Placement{1280, 994, 100, 50}));
  PlacementInput negative{false, true, kStored, kMin, kMin, kPrimary, kOneMonitor};
  EXPECT_EQ(DecidePlacement(negative), (Placement{kMin, kMin, 1073742464, 1073742336})) << "empty: centred";
  EXPECT_FALSE(Overlaps(Rect{kMax, kMax, kMax, kMax}, Rect{0, 0, 1280, 994}));
  EXPECT_TRUE(Overlaps(Rect{kMin, kMin, kMax, kMax}, Rect{-2, -2, 1, 1}));
}

}  // namespace
}  // namespace quillet::viewer
