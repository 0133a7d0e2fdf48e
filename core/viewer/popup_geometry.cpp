// Where the popup window goes: the rectangle a page asks for, kept on the work area.
#include "core/viewer/popup_geometry.h"

namespace quillet::viewer {

Rect AdjustPopupRect(Rect requested, int work_width, int work_height) {
  // Every argument may come from a page; see ClampToInt.
  const int64_t area_width = work_width;
  const int64_t area_height = work_height;
  int64_t left = requested.left;
  int64_t top = requested.top;
  int64_t width = requested.width;
  int64_t height = requested.height;
  if (area_width < width) width = area_width - 30;
  if (area_height < height) height = area_height - 30;
  if (left + width > area_width) left = area_width - width;
  if (top + height > area_height) top = area_height - height;
  return Rect{ClampToInt(left), ClampToInt(top), ClampToInt(width), ClampToInt(height)};
}

}  // namespace quillet::viewer
