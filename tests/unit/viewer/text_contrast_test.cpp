#include "core/viewer/text_contrast.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillet::viewer {
namespace {

Rgb hex(unsigned rgb) { return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0}; }

TEST(TextContrastTest, RatiosMatchTheWcagFigures) {
  struct Case {
    unsigned a, b;
    double ratio;
  };
  // Figures as WCAG tools print them, to two places.
  const Case cases[] = {
      {0x000000, 0xFFFFFF, 21.0}, {0xFFFFFF, 0x000000, 21.0}, {0x777777, 0x777777, 1.0},  {0x767676, 0xFFFFFF, 4.54},
      {0x777777, 0xFFFFFF, 4.48}, {0x0000FF, 0xFFFFFF, 8.59}, {0xFF0000, 0x000000, 5.25}, {0x000080, 0x353535, 1.31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.a << " on " << c.b);
    EXPECT_NEAR(ContrastRatio(hex(c.a), hex(c.b)), c.ratio, 0.005);
  }
}

TEST(TextContrastTest, ReadableColourIsTheNearestThatReachesTheRatio) {
  struct Case {
    const char* name;
    unsigned text, background;
    bool unchanged;
    bool lighter;  // moved toward white (else toward black)
  };
  const Case cases[] = {
      {"white on the dark bar stays", 0xFFFFFF, 0x353535, true, false},
      {"the light style's text on its bar stays", 0x2E3436, 0xF6F5F4, true, false},
      {"navy on the dark bar lightens", 0x000080, 0x353535, false, true},
      {"black on the dark bar lightens", 0x000000, 0x242424, false, true},
      {"dark red on the dark bar lightens", 0x800000, 0x303030, false, true},
      {"light grey on white darkens", 0xCCCCCC, 0xFFFFFF, false, false},
      {"yellow on white darkens", 0xFFFF00, 0xFFFFFF, false, false},
      {"on mid grey, the better end", 0x777777, 0x767676, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rgb text = hex(c.text), background = hex(c.background);
    const Rgb readable = ReadableTextColour(text, background);
    EXPECT_GE(ContrastRatio(readable, background), kReadableContrast);
    if (c.unchanged) {
      EXPECT_EQ(readable, text);
      continue;
    }
    // Just over the ratio (within a step of the 8-bit grid): the text keeps as much of its own
    // colour as it can.
    EXPECT_LT(ContrastRatio(readable, background), kReadableContrast + 0.1);
    for (double channel : {readable.r, readable.g, readable.b})
      EXPECT_DOUBLE_EQ(channel * 255, std::round(channel * 255)) << "on the 8-bit grid";
    const double moved = RelativeLuminance(readable) - RelativeLuminance(text);
    EXPECT_EQ(moved > 0, c.lighter);
    // The hue stays: channels keep their order.
    EXPECT_EQ(readable.b >= readable.r, text.b >= text.r);
    EXPECT_EQ(readable.g >= readable.r, text.g >= text.r);
  }
}

}  // namespace
}  // namespace quillet::viewer
