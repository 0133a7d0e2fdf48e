/* The book's window part, a shared object, placed whole in the launcher's read-only data. */
#ifndef QUILLET_WINDOW_PART
#error "QUILLET_WINDOW_PART names the shared object to carry"
#endif

__asm__(".section .rodata.quillet_window_part,\"a\",@progbits\n"
        ".balign 64\n"
        ".globl quillet_window_part\n"
        ".hidden quillet_window_part\n"
        "quillet_window_part:\n"
        ".incbin \"" QUILLET_WINDOW_PART "\"\n"
        ".globl quillet_window_part_end\n"
        ".hidden quillet_window_part_end\n"
        "quillet_window_part_end:\n"
        ".previous\n");
