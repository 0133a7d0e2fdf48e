#include "core/compiler/stub_icon.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace quillet::compiler {
namespace {

using quillet::testing::read_file;
using quillet::testing::TempDir;

const std::string kMarker("\x40\x00\x00\x00\x01\x00\x08", 7);

// A program image of `size` filler bytes with the marker written at each of `at`.
std::string program_with_markers(size_t size, std::initializer_list<size_t> at) {
  std::string bytes(size, '\xAA');
  for (size_t pos : at) bytes.replace(pos, kMarker.size(), kMarker);
  return bytes;
}

// An icon file of `size` bytes whose image part counts up from 1, so a misplaced copy shows.
std::string icon_file(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i < kIconImageOffset ? 0x11 : 1 + i % 251);
  return bytes;
}

struct SearchCase {
  const char* name;
  size_t file_size;
  std::vector<size_t> markers;
  std::optional<uint64_t> expected;
};

class StubIconSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(StubIconSearchTest, FindsTheFirstMarkerTheWindowReaches) {
  const SearchCase& c = GetParam();
  TempDir dir;
  std::string bytes(c.file_size, '\xAA');
  for (size_t pos : c.markers) bytes.replace(pos, kMarker.size(), kMarker);
  const auto exe = dir.write("stub", bytes);
  auto found = FindStubIconMarker(exe);
  ASSERT_TRUE(found) << found.error().describe();
  EXPECT_EQ(*found, c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, StubIconSearchTest,
    ::testing::Values(
        SearchCase{"FirstTestedPlace", 20000, {4089}, 4089},
        SearchCase{"InsideThePrimingPiece", 20000, {4088}, std::nullopt},
        SearchCase{"AtTheStart", 20000, {0}, std::nullopt},
        SearchCase{"PrimingHitIgnoredLaterHitFound", 20000, {100, 9000}, 9000},
        SearchCase{"FirstOfTwo", 20000, {9000, 12000}, 9000},
        SearchCase{"AcrossAPieceBoundary", 20000, {4096 + 4089 - 3}, 4096 + 4089 - 3},
        SearchCase{"EndsOneByteBeforeTheEnd", 20000, {20000 - 8}, 20000 - 8},
        SearchCase{"EndsExactlyAtTheEnd", 20000, {20000 - 7}, std::nullopt},
        SearchCase{"ShorterThanOnePiece", 3000, {1000}, std::nullopt},
        SearchCase{"EmptyFile", 0, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(StubIconTest, WritesTheImageEightBytesBeforeTheMarker) {
  TempDir dir;
  const std::string before = program_with_markers(20000, {9000});
  const auto exe = dir.write("stub", before);
  const auto icon = dir.write("book.ico", icon_file(kIconFileSize));

  auto outcome = ReplaceStubIcon(icon, exe);
  ASSERT_TRUE(outcome) << outcome.error().describe();
  EXPECT_EQ(*outcome, IconOutcome::Replaced);

  const std::string after = read_file(exe);
  ASSERT_EQ(after.size(), before.size());
  const size_t start = 9000 - kIconMarkerOffset;
  EXPECT_EQ(after.substr(0, start), before.substr(0, start));
  EXPECT_EQ(after.substr(start, kIconImageSize), icon_file(kIconFileSize).substr(kIconImageOffset));
  EXPECT_EQ(after.substr(start + kIconImageSize), before.substr(start + kIconImageSize));
}

TEST(StubIconTest, LeavesTheProgramAloneWhenNothingFits) {
  struct Case {
    const char* name;
    size_t icon_size;
    std::string program;
    IconOutcome expected;
  };
  const Case cases[] = {
      {"IconOneByteShort", kIconFileSize - 1, program_with_markers(20000, {9000}), IconOutcome::WrongIconSize},
      {"IconOneByteLong", kIconFileSize + 1, program_with_markers(20000, {9000}), IconOutcome::WrongIconSize},
      {"NoImageInProgram", kIconFileSize, program_with_markers(20000, {}), IconOutcome::NoStubImage},
      {"ImageWouldRunPastTheEnd", kIconFileSize, program_with_markers(20000, {19000}), IconOutcome::NoStubImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto exe = dir.write("stub", c.program);
    const auto icon = dir.write("book.ico", icon_file(c.icon_size));
    auto outcome = ReplaceStubIcon(icon, exe);
    ASSERT_TRUE(outcome) << outcome.error().describe();
    EXPECT_EQ(*outcome, c.expected);
    EXPECT_EQ(read_file(exe), c.program);
  }
}

TEST(StubIconTest, MissingFilesAreErrors) {
  TempDir dir;
  const auto exe = dir.write("stub", program_with_markers(20000, {9000}));
  const auto icon = dir.write("book.ico", icon_file(kIconFileSize));
  EXPECT_FALSE(ReplaceStubIcon(dir.str("missing.ico"), exe));
  EXPECT_FALSE(ReplaceStubIcon(icon, dir.str("missing-stub")));
}

}  // namespace
}  // namespace quillet::compiler
