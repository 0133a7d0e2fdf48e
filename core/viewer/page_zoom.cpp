// Page zoom steps, limits and stored form.
#include "core/viewer/page_zoom.h"

#include <array>
#include <cmath>

namespace quillet::viewer {
namespace {

constexpr std::array<double, 14> kSteps{0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0};
// Levels this close count as the same step (a stored percent rounds 0.67 to 0.67 exactly, but a
// level read back from the engine may differ in the last digits).
constexpr double kSameStep = 0.005;

}  // namespace

double ClampZoom(double level) {
  if (!std::isfinite(level)) return kDefaultZoom;
  return level < kMinZoom ? kMinZoom : level > kMaxZoom ? kMaxZoom : level;
}

double ZoomIn(double current) {
  current = ClampZoom(current);
  for (double step : kSteps)
    if (step > current + kSameStep) return step;
  return kMaxZoom;
}

double ZoomOut(double current) {
  current = ClampZoom(current);
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
    if (*it < current - kSameStep) return *it;
  return kMinZoom;
}

int32_t ZoomToStored(double level) { return static_cast<int32_t>(std::lround(ClampZoom(level) * 100)); }

double ZoomFromStored(int32_t percent) {
  if (percent <= 0) return kDefaultZoom;
  return ClampZoom(percent / 100.0);
}

}  // namespace quillet::viewer
