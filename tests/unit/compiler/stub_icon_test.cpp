/*
 * Checks the packing of a picture into a fixed-size icon slot, the search for such a slot in a
 * program, and the writing of one over the other. The programs are filler bytes with the slot's
 * marker laid over them at chosen places. That marker is cut from a slot made by StubIconSlot
 * itself, so the first test, which compares it with literal bytes, is what holds its value fixed.
 */
#include "core/compiler/stub_icon.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace quillet::compiler {
namespace {

using quillet::testing::read_file;
using quillet::testing::TempDir;

// A picture whose bytes count up from 1, so a misplaced or cut copy shows.
IconPicture counting_picture(uint32_t width, uint32_t height) {
  IconPicture picture{width, height, {}};
  // The values run from 1 to 251 and start again: i = 250 gives 251 and i = 251 gives 1. Zero does
  // not occur, so picture bytes cannot be taken for the zeros that fill the rest of a slot.
  for (size_t i = 0; i < size_t{width} * height * 4; ++i) picture.rgba.push_back(static_cast<uint8_t>(1 + i % 251));
  return picture;
}

std::string as_text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The marker is what a slot starts with.
const std::string kMarker = as_text(StubIconSlot(counting_picture(1, 1))).substr(0, kStubIconMarkerSize);

// A program image of `size` filler bytes with the marker written at each of `at`.
std::string program_with_markers(size_t size, std::initializer_list<size_t> at) {
  std::string bytes(size, '\xAA');
  // The marker replaces as many bytes as it has, so the image keeps its size and later offsets
  // stay right. This needs pos + 16 to lie within the image; nearer the end the string would grow.
  for (size_t pos : at) bytes.replace(pos, kMarker.size(), kMarker);
  return bytes;
}

TEST(StubIconSlotTest, HoldsTheSizeAndThePixelsRowsFirstAndZerosBehind) {
  const IconPicture picture = counting_picture(3, 2);
  const std::vector<uint8_t> slot = StubIconSlot(picture);
  ASSERT_EQ(slot.size(), kStubIconSlotSize);
  EXPECT_EQ(as_text(slot).substr(0, kStubIconMarkerSize), "QuilletBookIcon\x01");
  // Width 3 and then height 2, each as four bytes with the lowest first. The length 8 is passed
  // because a plain literal would end at its first zero byte.
  EXPECT_EQ(as_text(slot).substr(kStubIconWidthAt, 8), std::string("\x03\0\0\0\x02\0\0\0", 8));
  // A 3x2 picture at four bytes a pixel makes 24 bytes, which are expected unchanged.
  EXPECT_EQ(as_text(slot).substr(kStubIconPixelsAt, 24), as_text(picture.rgba));
  EXPECT_EQ(as_text(slot).substr(kStubIconPixelsAt + 24),
            std::string(kStubIconSlotSize - kStubIconPixelsAt - 24, '\0'));
}

TEST(StubIconSlotTest, RefusesPicturesThatDoNotFit) {
  IconPicture short_pixels = counting_picture(2, 2);
  // A 2x2 picture needs 16 bytes; with 15 its size fields promise more than it holds.
  short_pixels.rgba.pop_back();
  const IconPicture cases[] = {IconPicture{}, counting_picture(kStubIconSide + 1, 1),
                               counting_picture(1, kStubIconSide + 1), short_pixels};
  for (const IconPicture& picture : cases)
    EXPECT_TRUE(StubIconSlot(picture).empty()) << picture.width << "x" << picture.height;
  // The limit is inclusive: a picture of exactly kStubIconSide on both sides still gives a full
  // slot.
  EXPECT_EQ(StubIconSlot(counting_picture(kStubIconSide, kStubIconSide)).size(), kStubIconSlotSize);
}

struct SearchCase {
  const char* name;
  size_t file_size;
  std::vector<size_t> markers;
  // An empty value means that the search worked and found no slot, which is a different result
  // from an error.
  std::optional<uint64_t> expected;
};

class StubIconSearchTest : public ::testing::TestWithParam<SearchCase> {};

// A marker counts only if at least one byte follows it: in a file of 20000 bytes one at 19983 is
// found and one at 19984 is not.
TEST_P(StubIconSearchTest, FindsTheFirstMarkerTheWindowReaches) {
  const SearchCase& c = GetParam();
  TempDir dir;
  std::string bytes(c.file_size, '\xAA');
  for (size_t pos : c.markers) bytes.replace(pos, kMarker.size(), kMarker);
  const auto exe = dir.write("stub", bytes);
  auto found = FindStubIconSlot(exe);
  ASSERT_TRUE(found) << found.error().describe();
  EXPECT_EQ(found.value(), c.expected);
}

// The first piece of 4096 bytes only primes the window: the first place tested is 4096 - 16.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, StubIconSearchTest,
    ::testing::Values(
        SearchCase{"FirstTestedPlace", 20000, {4080}, 4080},
        SearchCase{"InsideThePrimingPiece", 20000, {4079}, std::nullopt},
        SearchCase{"AtTheStart", 20000, {0}, std::nullopt},
        SearchCase{"PrimingHitIgnoredLaterHitFound", 20000, {100, 9000}, 9000},
        SearchCase{"FirstOfTwo", 20000, {9000, 12000}, 9000},
        SearchCase{"AcrossAPieceBoundary", 20000, {4096 + 4080 - 5}, 4096 + 4080 - 5},
        SearchCase{"EndsOneByteBeforeTheEnd", 20000, {20000 - 17}, 20000 - 17},
        SearchCase{"EndsExactlyAtTheEnd", 20000, {20000 - 16}, std::nullopt},
        SearchCase{"ShorterThanOnePiece", 3000, {1000}, std::nullopt},
        SearchCase{"EmptyFile", 0, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(StubIconTest, WritesTheSlotOverTheStubsOwnInPlace) {
  TempDir dir;
  // The marker lies beyond the first place the search tests, and 500 bytes follow the slot, so a
  // write that runs too far would show.
  const std::string before = program_with_markers(9000 + kStubIconSlotSize + 500, {9000});
  const auto exe = dir.write("stub", before);
  const IconPicture picture = counting_picture(40, 30);

  auto outcome = WriteStubIcon(picture, exe);
  ASSERT_TRUE(outcome) << outcome.error().describe();
  EXPECT_EQ(outcome.value(), IconOutcome::Replaced);

  const std::string after = read_file(exe);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, 9000), before.substr(0, 9000));
  EXPECT_EQ(after.substr(9000, kStubIconSlotSize), as_text(StubIconSlot(picture)));
  EXPECT_EQ(after.substr(9000 + kStubIconSlotSize), before.substr(9000 + kStubIconSlotSize));
}

TEST(StubIconTest, LeavesTheProgramAloneWhenNothingFits) {
  struct Case {
    const char* name;
    std::string program;
  };
  // In the second case the marker can be found, but the file is one byte too short for a whole
  // slot. Both cases are successes with NoStubImage, and the file must stay byte for byte the
  // same.
  const Case cases[] = {
      {"NoSlotInProgram", program_with_markers(20000, {})},
      {"SlotWouldRunPastTheEnd", program_with_markers(9000 + kStubIconSlotSize - 1, {9000})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto exe = dir.write("stub", c.program);
    auto outcome = WriteStubIcon(counting_picture(2, 2), exe);
    ASSERT_TRUE(outcome) << outcome.error().describe();
    EXPECT_EQ(outcome.value(), IconOutcome::NoStubImage);
    EXPECT_EQ(read_file(exe), c.program);
  }
}

TEST(StubIconTest, MissingProgramAndOversizedPictureAreErrors) {
  TempDir dir;
  // This program has exactly the room a slot needs, so the refusal further down comes from the
  // picture and not from the program.
  const std::string program = program_with_markers(9000 + kStubIconSlotSize, {9000});
  const auto exe = dir.write("stub", program);
  EXPECT_FALSE(WriteStubIcon(counting_picture(2, 2), dir.str("missing-stub")));
  EXPECT_FALSE(WriteStubIcon(counting_picture(kStubIconSide + 1, 2), exe));
  EXPECT_EQ(read_file(exe), program);
}

}  // namespace
}  // namespace quillet::compiler
