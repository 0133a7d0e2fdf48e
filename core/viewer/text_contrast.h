// Text contrast: the WCAG contrast ratio of two colours, and the colour nearest to a chosen text
// colour that is readable on a given background.
#pragma once

namespace quillet::viewer {

// An sRGB colour, each channel from 0 to 1.
struct Rgb {
  double r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The relative luminance of WCAG 2: 0 for black, 1 for white.
double RelativeLuminance(const Rgb& colour);
// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter colour's luminance: from 1 (the same colour) to 21
// (black on white).
double ContrastRatio(const Rgb& a, const Rgb& b);

// The ratio WCAG asks of normal text.
inline constexpr double kReadableContrast = 4.5;

// `text` when it reaches `min_ratio` on `background`; else `text` moved the least distance toward
// white or black (whichever stands out more from the background) until it does, on the grid of 8
// bits a channel that screens draw with (so the drawn colour reaches the ratio too). Every
// background has a colour reaching 4.5 on that line, since black or white reaches at least 4.58.
Rgb ReadableTextColour(const Rgb& text, const Rgb& background, double min_ratio = kReadableContrast);

}  // namespace quillet::viewer
