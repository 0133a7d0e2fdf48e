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
  const Case cases[] = {
      {K::N, true, false, "AccelNew();"},      {K::N, true, true, "AccelNewFrom();"},
      {K::O, true, false, "AccelOpen();"},     {K::O, true, true, ""},
      {K::S, true, false, "AccelSave();"},     {K::S, true, true, "AccelSaveAs();"},
      {K::F9, true, false, "AccelCompile();"}, {K::F9, false, false, ""},
      {K::F9, true, true, ""},                 {K::F8, false, false, "AccelRun();"},
      {K::F8, false, true, ""},                {K::F8, true, false, ""},
      {K::N, false, false, ""},                {K::F5, true, false, ""},
      {K::Other, true, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShortcutCode(c.key, c.ctrl, c.shift), c.code)
        << static_cast<int>(c.key) << " ctrl " << c.ctrl << " shift " << c.shift;
}

TEST(PlacementTest, StoresFourSixteenBitNumbersSizeFirst) {
  const auto bytes = EncodePlacement({769, 500, -8, 70000});
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
            (std::vector<uint8_t>{0x01, 0x03, 0xF4, 0x01, 0xF8, 0xFF, 0x70, 0x11}));
  auto back = DecodePlacement({bytes.begin(), bytes.end()});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 769);
  EXPECT_EQ(back->height, 500);
  EXPECT_EQ(back->left, -8) << "sign-extended";
  EXPECT_EQ(back->top, 70000 - 65536) << "cut to its low 16 bits";
  EXPECT_FALSE(DecodePlacement({1, 2, 3, 4}));
  EXPECT_FALSE(DecodePlacement(std::vector<uint8_t>(9, 0)));

  const Placement centred = DefaultPlacement(1024, 769);
  EXPECT_EQ(centred.left, 162);
  EXPECT_EQ(centred.top, 134);
  EXPECT_EQ(centred.width, 700);
  EXPECT_EQ(centred.height, 500);
}

}  // namespace
}  // namespace quillet::compiler_objects
