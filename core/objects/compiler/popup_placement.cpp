// Fitting the popup window into the work area.
#include "core/objects/compiler/popup_placement.h"

namespace quillet::compiler_objects {

WindowRect FitToWorkArea(WindowRect r, int work_width, int work_height) {
  if (work_width < r.width) r.width = work_width - 30;
  if (work_height < r.height) r.height = work_height - 30;
  if (r.left + r.width > work_width) r.left = work_width - r.width;
  if (r.top + r.height > work_height) r.top = work_height - r.height;
  return r;
}

}  // namespace quillet::compiler_objects
