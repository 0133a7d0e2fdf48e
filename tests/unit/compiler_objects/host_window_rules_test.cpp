// The compiler window's shortcut table and stored placement.
#include "core/objects/compiler/host_window_rules.h"

#include <gtest/gtest.h>

namespace quillet::compiler_objects {
namespace {

TEST(ShortcutCodeTest, MapsExactlyTheTable) {
  struct Case {
    ShortcutKey key;
    bool ctrl, shift;
    std::string_view code;
  };
  using K = ShortcutKey;
  // clang-format off
  const Case cases[] = {
      {K::N, true, false, "AccelNew();"},      {K::N, true, true, "AccelNewFrom();"},
      {K::O, true, false, "AccelOpen();"},     {K::O, true, true, ""},
      {K::S, true, false, "AccelSave();"},     {K::S, true, true, "AccelSaveAs();"},
      {K::F9, true, false, "AccelCompile();"}, {K::F9, false, false, ""},
      {K::F9, true, true, ""},                 {K::F8, false, false, "AccelRun();"},
      {K::F8, false, true, ""},                {K::F8, true, false, ""},
      {K::F7, false, false, "AccelCheck();"},  {K::F7, true, false, ""},
      {K::N, false, false, ""},                {K::F5, true, false, ""},
      {K::F5, false, false, "AccelPreview();"}, {K::F5, false, true, ""},
      {K::Other, true, false, ""},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(ShortcutCode(c.key, c.ctrl, c.shift), c.code)
        << static_cast<int>(c.key) << " ctrl " << c.ctrl << " shift " << c.shift;
}

// The stored value is read with the one placement codec (tested in placement_value_test); any
// length but 8 bytes counts as no value here, and the window opens 700 x 500 centred.
TEST(PlacementTest, RestoresTheStoredValueOrCentresTheDefault) {
  const Placement centred = DefaultPlacement(1024, 769);
  EXPECT_EQ(centred.left, 162);
  EXPECT_EQ(centred.top, 134);
  EXPECT_EQ(centred.width, 700);
  EXPECT_EQ(centred.height, 500);

  const Bytes stored = viewer::EncodePlacementValue(viewer::PlacementLayout::kFrame16, {769, 500, -8, 70000});
  EXPECT_EQ(RestoredPlacement(stored, 1024, 769), (Placement{769, 500, -8, 32767}));
  EXPECT_EQ(RestoredPlacement(std::nullopt, 1024, 769), centred);
  for (size_t size : {0u, 4u, 7u, 9u})
    EXPECT_EQ(RestoredPlacement(Bytes(size, std::byte{1}), 1024, 769), centred) << size;
}

}  // namespace
}  // namespace quillet::compiler_objects
