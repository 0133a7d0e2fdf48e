// The popup's rectangle kept on the work area.
#include "core/viewer/popup_geometry.h"

#include <gtest/gtest.h>

#include <climits>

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

// A page chooses every number of the request, and a broken desktop may report any work area: the
// arithmetic may not overflow (build with -fsanitize=undefined to see it would) and the answer is
// the one the rules give, clamped to the int range.
TEST(AdjustPopupRectExtremesTest, NeverOverflows) {
  constexpr int kMin = INT_MIN;
  constexpr int kMax = INT_MAX;
  struct Case {
    const char* name;
    Rect requested;
    int work_width, work_height;
    Rect expected;
  } cases[] = {
      {"AllMax", {kMax, kMax, kMax, kMax}, 1024, 738, {30, 30, 994, 708}},
      {"AllMin", {kMin, kMin, kMin, kMin}, 1024, 738, {kMin, kMin, kMin, kMin}},
      {"FarRightMovesLeft", {kMax, kMax, 300, 200}, 1024, 738, {724, 538, 300, 200}},
      {"MaxSizeAtMinPlace", {kMin, kMin, kMax, kMax}, 1024, 738, {kMin, kMin, 994, 708}},
      {"WorkAreaMin", {0, 0, 100, 100}, kMin, kMin, {0, 0, kMin, kMin}},
      {"WorkAreaMinRequestMin", {kMin, kMin, kMin, kMin}, kMin, kMin, {kMin, kMin, kMin, kMin}},
      {"WorkAreaMax", {kMax, kMax, 100, 100}, kMax, kMax, {kMax - 100, kMax - 100, 100, 100}},
      {"WorkAreaMaxRequestMax", {kMax, kMax, kMax, kMax}, kMax, kMax, {0, 0, kMax, kMax}},
      {"NegativeWorkArea", {kMax, 0, kMin, 10}, -10, -10, {kMax - 9, 0, kMin, -40}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdjustPopupRect(c.requested, c.work_width, c.work_height), c.expected) << c.name;
}

}  // namespace
}  // namespace quillet::viewer
