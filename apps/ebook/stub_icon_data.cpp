// The stub's icon slot: the default book icon, made at build time from assets/ebook.svg by
// tools/make_icon_slot.cpp, carried whole in the window part's read-only data. The book compiler
// finds the slot by the marker it starts with and writes each book's icon over it.
#include "apps/ebook/stub_icon_image.h"

#ifndef QUILLET_ICON_SLOT
#error "QUILLET_ICON_SLOT names the slot file to carry"
#endif

__asm__(
    ".section .rodata.quillet_book_icon,\"a\",@progbits\n"
    ".balign 16\n"
    ".globl quillet_book_icon_slot\n"
    ".hidden quillet_book_icon_slot\n"
    "quillet_book_icon_slot:\n"
    ".incbin \"" QUILLET_ICON_SLOT
    "\"\n"
    ".previous\n");

extern "C" const uint8_t quillet_book_icon_slot[];

namespace quillet::ebook {

const uint8_t* StubIconSlot() {
  volatile uint8_t first = quillet_book_icon_slot[0];
  (void)first;
  return quillet_book_icon_slot;
}

}  // namespace quillet::ebook
