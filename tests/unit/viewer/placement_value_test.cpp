// The one codec of the 8-byte window placement values.
#include "core/viewer/placement_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>

namespace quillet::viewer {
namespace {

Bytes bytes_of(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

constexpr PlacementLayout kFrame16 = PlacementLayout::kFrame16;
constexpr PlacementLayout kSize32 = PlacementLayout::kSize32;

struct EncodeCase {
  const char* name;
  PlacementLayout layout;
  StoredPlacement placement;
  Bytes stored;
  StoredPlacement read_back;
};

class PlacementValueEncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(PlacementValueEncodeTest, EncodesAndReadsBack) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(EncodePlacementValue(c.layout, c.placement), c.stored);
  auto decoded = DecodePlacementValue(c.layout, c.stored);
  ASSERT_TRUE(decoded);
  ASSERT_TRUE(decoded->has_value());
  EXPECT_EQ(**decoded, c.read_back);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementValueEncodeTest,
    testing::Values(
        EncodeCase{"Frame16SizeFirst", kFrame16, {1024, 700, -1600, 12},
                   bytes_of({0x00, 0x04, 0xBC, 0x02, 0xC0, 0xF9, 0x0C, 0x00}), {1024, 700, -1600, 12}},
        EncodeCase{"Frame16AsTheBookStoresIt", kFrame16, {800, 600, -10, 70000},
                   bytes_of({0x20, 0x03, 0x58, 0x02, 0xF6, 0xFF, 0xFF, 0x7F}), {800, 600, -10, 32767}},
        EncodeCase{"Frame16NegativeSignExtends", kFrame16, {800, 600, -10, -1},
                   bytes_of({0x20, 0x03, 0x58, 0x02, 0xF6, 0xFF, 0xFF, 0xFF}), {800, 600, -10, -1}},
        // The old copies differed here: the compiler window cut 70000 to its low 16 bits (4464, a
        // place far from the one meant); the book window clamped. Clamping is what both do now.
        EncodeCase{"Frame16LargeClampsInsteadOfWrapping", kFrame16, {769, 500, -8, 70000},
                   bytes_of({0x01, 0x03, 0xF4, 0x01, 0xF8, 0xFF, 0xFF, 0x7F}), {769, 500, -8, 32767}},
        EncodeCase{"Frame16SmallClamps", kFrame16, {INT_MIN, -32769, -32768, 32767},
                   bytes_of({0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0xFF, 0x7F}), {-32768, -32768, -32768, 32767}},
        EncodeCase{"Size32WidthThenHeightNoPosition", kSize32, {640, 480, 55, 66},
                   bytes_of({0x80, 0x02, 0x00, 0x00, 0xE0, 0x01, 0x00, 0x00}), {640, 480, 0, 0}},
        EncodeCase{"Size32KeepsTheWholeIntRange", kSize32, {INT_MIN, INT_MAX, 0, 0},
                   bytes_of({0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}), {INT_MIN, INT_MAX, 0, 0}}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });
// clang-format on

// A shorter value is no value (its numbers are undefined); a longer one is damaged. Both layouts,
// since the test browser's used to ignore both alike.
TEST(PlacementValueDecodeTest, ShortValueIsAbsentAndLongValueFails) {
  for (PlacementLayout layout : {kFrame16, kSize32}) {
    for (size_t size : {0u, 1u, 4u, 7u}) {
      auto decoded = DecodePlacementValue(layout, Bytes(size, std::byte{0x11}));
      ASSERT_TRUE(decoded) << size;
      EXPECT_FALSE(decoded->has_value()) << size;
    }
    for (size_t size : {9u, 16u}) {
      auto decoded = DecodePlacementValue(layout, Bytes(size, std::byte{0}));
      ASSERT_FALSE(decoded) << size;
      EXPECT_EQ(decoded.error().code, ErrorCode::Invalid);
    }
  }
}

}  // namespace
}  // namespace quillet::viewer
