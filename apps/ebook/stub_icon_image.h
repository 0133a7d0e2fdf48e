// The icon image the viewer stub carries in its data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gtk/shell/icon_image.h"

namespace quillet::ebook {

inline constexpr size_t kStubIconImageSize = shell::kIconImageSize;

// The image bytes as they are in the running program (the compiler may have replaced them in the
// book's copy). Touches them through a volatile read, so the linker keeps the array.
const uint8_t* StubIconImage();

}  // namespace quillet::ebook
