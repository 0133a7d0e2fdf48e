// The popup's rectangle kept on the work area.
#include "core/viewer/popup_geometry.h"

#include <gtest/gtest.h>

namespace quillet::viewer {
namespace {

struct PopupCase {
  const char* name;
  Rect requested;
  Rect expected;
};

class AdjustPopupRectTest : public testing::TestWithParam<PopupCase> {};

TEST_P(AdjustPopupRectTest, Adjusts) {
  EXPECT_EQ(AdjustPopupRect(GetParam().requested, 1024, 738), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustPopupRectTest,
    testing::Values(PopupCase{"FitsUnchanged", {100, 100, 300, 200}, {100, 100, 300, 200}},
                    PopupCase{"TooWideShrinksAndMovesLeft", {100, 40, 5000, 200}, {30, 40, 994, 200}},
                    PopupCase{"PastRightEdgeMovesLeft", {900, 40, 300, 200}, {724, 40, 300, 200}},
                    PopupCase{"ExactlyAtRightEdgeStays", {724, 40, 300, 200}, {724, 40, 300, 200}},
                    PopupCase{"TooHighShrinksAndMovesUp", {10, 300, 200, 900}, {10, 30, 200, 708}},
                    PopupCase{"PastBottomMovesUp", {10, 700, 200, 100}, {10, 638, 200, 100}},
                    PopupCase{"NegativeLeftAndTopStay", {-50, -20, 300, 200}, {-50, -20, 300, 200}},
                    PopupCase{"BothEdges", {1000, 700, 300, 200}, {724, 538, 300, 200}}),
    [](const testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet::viewer
