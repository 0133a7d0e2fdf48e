// The icon slot the viewer stub carries in its data (its layout: core/compiler/stub_icon.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/compiler/stub_icon.h"

namespace quillet::ebook {

inline constexpr size_t kStubIconSlotSize = compiler::kStubIconSlotSize;

// The slot's bytes as they are in the running program (the compiler replaces them in each book's
// copy). Touches them through a volatile read, so the linker keeps them.
const uint8_t* StubIconSlot();

}  // namespace quillet::ebook
