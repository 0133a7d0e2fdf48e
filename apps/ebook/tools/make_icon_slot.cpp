// Writes the viewer stub's default icon slot: the picture of an icon file (as a compile would make
// it) in the slot layout of core/compiler/stub_icon.h. Run at build time.
// Usage: make_icon_slot ICON_FILE SLOT_FILE
#include <cstdio>
#include <fstream>

#include "core/compiler/stub_icon.h"
#include "gtk/picture/icon_picture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon_slot ICON_FILE SLOT_FILE\n");
    return 2;
  }
  auto picture = quillet::picture::ReadIconPicture(argv[1]);
  if (!picture) {
    std::fprintf(stderr, "make_icon_slot: %s: %s\n", argv[1], picture.error().message.c_str());
    return 1;
  }
  const std::vector<uint8_t> slot = quillet::compiler::StubIconSlot(*picture);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(slot.data()), static_cast<std::streamsize>(slot.size()));
  if (slot.empty() || !out.flush()) {
    std::fprintf(stderr, "make_icon_slot: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
