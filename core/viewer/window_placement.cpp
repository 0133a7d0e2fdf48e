// Window placement: where the main window opens.
#include "core/viewer/window_placement.h"

#include <algorithm>

namespace quillet::viewer {
namespace {

bool on_some_work_area(const Rect& frame, const std::vector<Rect>& work_areas) {
  return std::any_of(work_areas.begin(), work_areas.end(), [&](const Rect& area) { return Overlaps(frame, area); });
}

// The work area a window belongs to: the one its frame overlaps most, else the one of the primary
// monitor, else the primary monitor itself.
Rect area_for(const Rect& frame, const PlacementInput& in) {
  auto overlap = [](const Rect& a, const Rect& b) {
    const int64_t w = std::max<int64_t>(0, std::min(a.right(), b.right()) - std::max(a.left, b.left));
    const int64_t h = std::max<int64_t>(0, std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top));
    return w * h;
  };
  const Rect* best = nullptr;
  int64_t best_overlap = 0;
  for (const Rect& area : in.work_areas) {
    if (int64_t o = overlap(frame, area); o > best_overlap) best = &area, best_overlap = o;
  }
  if (best) return *best;
  for (const Rect& area : in.work_areas)
    if (Overlaps(area, in.primary_monitor)) return area;
  return in.primary_monitor;
}

// A window never opens larger than its work area; where it stands is left as decided. An empty
// area (no monitor known) changes nothing.
Placement fit_to(Placement p, const Rect& area) {
  if (area.width <= 0 || area.height <= 0) return p;
  p.width = std::min(p.width, area.width);
  p.height = std::min(p.height, area.height);
  return p;
}

}  // namespace

Placement Centred(int width, int height, const Rect& monitor) {
  return Placement{width, height, ClampToInt(int64_t{monitor.left} + monitor.width / 2 - width / 2),
                   ClampToInt(int64_t{monitor.top} + monitor.height / 2 - height / 2)};
}

Placement DecidePlacement(const PlacementInput& in) {
  if (!in.restore_size && !in.restore_position) return Placement{};
  int width = in.init_width;
  int height = in.init_height;
  // The stored value is outside input (any program may write the key): a size that is not
  // positive is no size, and the initial one applies.
  if (in.stored && in.restore_size && in.stored->width > 0 && in.stored->height > 0) {
    width = in.stored->width;
    height = in.stored->height;
  }
  const Rect primary_area = area_for(in.primary_monitor, in);
  const Placement fitted = fit_to(Placement{width, height, std::nullopt, std::nullopt}, primary_area);
  const Placement centred = Centred(fitted.width, fitted.height, in.primary_monitor);
  if (!in.stored || !in.restore_position) return centred;
  Rect frame{in.stored->left, in.stored->top, width, height};
  if (!on_some_work_area(frame, in.work_areas)) return centred;
  return fit_to(Placement{width, height, frame.left, frame.top}, area_for(frame, in));
}

}  // namespace quillet::viewer
