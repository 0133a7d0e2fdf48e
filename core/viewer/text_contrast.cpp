// Text contrast: WCAG luminance and contrast, and the nearest readable text colour.
#include "core/viewer/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace quillet::viewer {
namespace {

double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

Rgb mix(const Rgb& from, const Rgb& to, double t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t};
}

Rgb on_grid(const Rgb& c) {
  auto step = [](double v) { return std::round(std::clamp(v, 0.0, 1.0) * 255) / 255; };
  return {step(c.r), step(c.g), step(c.b)};
}

}  // namespace

double RelativeLuminance(const Rgb& c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double ContrastRatio(const Rgb& a, const Rgb& b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb ReadableTextColour(const Rgb& text, const Rgb& background, double min_ratio) {
  if (ContrastRatio(text, background) >= min_ratio) return text;
  const Rgb white{1, 1, 1}, black{0, 0, 0};
  const Rgb end = ContrastRatio(white, background) >= ContrastRatio(black, background) ? white : black;
  if (ContrastRatio(end, background) < min_ratio) return end;
  // Moving toward `end`, the text's luminance moves away from the background's once past it, so
  // the mixes that reach the ratio form one interval ending at `end`: find its start.
  double low = 0, high = 1;
  for (int step = 0; step < 40; ++step) {
    const double mid = (low + high) / 2;
    if (ContrastRatio(mix(text, end, mid), background) >= min_ratio) high = mid;
    else
      low = mid;
  }
  // Screens draw 8 bits a channel: the answer lies on that grid and still reaches the ratio
  // there, so rounding cannot take it under.
  Rgb readable = on_grid(mix(text, end, high));
  for (double t = high; ContrastRatio(readable, background) < min_ratio && t < 1;) {
    t = std::min(1.0, t + 1.0 / 1024);
    readable = on_grid(mix(text, end, t));
  }
  return readable;
}

}  // namespace quillet::viewer
