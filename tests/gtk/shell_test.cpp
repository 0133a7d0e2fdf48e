// Desktop helpers: the book's icon from the stub's slot as window icons, and RunFile's URIs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/compiler/stub_icon.h"
#include "gtk/shell/icon_image.h"
#include "gtk/shell/run_file.h"

namespace quillet::shell {
namespace {

// A slot as the compiler writes it, for a width x height picture whose pixel (x, y) is
// (x, y, 200, 255 - x).
std::vector<uint8_t> slot_of(uint32_t width, uint32_t height) {
  compiler::IconPicture picture{width, height, {}};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      picture.rgba.insert(picture.rgba.end(),
                          {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200, static_cast<uint8_t>(255 - x)});
    }
  }
  return compiler::StubIconSlot(picture);
}

TEST(DecodeStubIconTest, ReadsThePictureOfItsOwnSize) {
  const std::vector<uint8_t> slot = slot_of(40, 30);
  GdkPixbuf* picture = DecodeStubIcon(slot.data(), slot.size());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(picture), 40);
  EXPECT_EQ(gdk_pixbuf_get_height(picture), 30);
  const guchar* pixels = gdk_pixbuf_get_pixels(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{39, 0}, std::pair{7, 29}, std::pair{39, 29}}) {
    const guchar* px = pixels + y * stride + x * 4;
    EXPECT_EQ(px[0], x);
    EXPECT_EQ(px[1], y);
    EXPECT_EQ(px[2], 200);
    EXPECT_EQ(px[3], 255 - x);
  }
  g_object_unref(picture);
}

TEST(DecodeStubIconTest, RefusesShortSlotsAndImpossibleSizes) {
  std::vector<uint8_t> slot = slot_of(2, 2);
  EXPECT_EQ(DecodeStubIcon(slot.data(), slot.size() - 1), nullptr);
  EXPECT_EQ(DecodeStubIcon(nullptr, slot.size()), nullptr);
  for (const auto& [at, value] :
       {std::pair{compiler::kStubIconWidthAt, 0}, std::pair{compiler::kStubIconHeightAt, 0},
        std::pair{compiler::kStubIconWidthAt, 257}, std::pair{compiler::kStubIconHeightAt, 257}}) {
    std::vector<uint8_t> wrong = slot;
    wrong[at] = static_cast<uint8_t>(value & 0xFF);
    wrong[at + 1] = static_cast<uint8_t>(value >> 8);
    EXPECT_EQ(DecodeStubIcon(wrong.data(), wrong.size()), nullptr) << at << "=" << value;
  }
}

TEST(WindowIconTest, OffersThePictureAtEveryCommonSizeUpToItsOwn) {
  EXPECT_EQ(WindowIconSizes(256), (std::vector<int>{256, 192, 128, 96, 64, 48, 32, 24, 16}));
  EXPECT_EQ(WindowIconSizes(100), (std::vector<int>{100, 96, 64, 48, 32, 24, 16}));
  EXPECT_EQ(WindowIconSizes(16), (std::vector<int>{16}));
  EXPECT_EQ(WindowIconSizes(0), (std::vector<int>{}));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const std::vector<uint8_t> slot = slot_of(256, 256);
  GdkPixbuf* picture = DecodeStubIcon(slot.data(), slot.size());
  SetWindowIcon(GTK_WINDOW(window), picture);
  GList* icons = gtk_window_get_icon_list(GTK_WINDOW(window));
  std::vector<int> sides;
  for (GList* i = icons; i; i = i->next) sides.push_back(gdk_pixbuf_get_width(GDK_PIXBUF(i->data)));
  EXPECT_EQ(sides, WindowIconSizes(256));
  g_list_free(icons);
  g_object_unref(picture);
  gtk_widget_destroy(window);
}

TEST(RunFileUriTest, KeepsAddressesAndTurnsPathsIntoFileUris) {
  EXPECT_EQ(RunFileUri("https://example.org/a?b=1"), "https://example.org/a?b=1");
  EXPECT_EQ(RunFileUri("mailto:someone@example.org"), "mailto:someone@example.org");
  EXPECT_EQ(RunFileUri("/opt/books/Additional/setup file.sh"), "file:///opt/books/Additional/setup%20file.sh");
  EXPECT_EQ(RunFileUri(""), "");
}

// A compiled book or the guide is a program: RunFile starts it in its own folder, while the same
// file named by a file:// address, or a file without the execute bit, is not run.
TEST(RunFileTest, StartsAnExecutablePathAsAProgram) {
  char folder_template[] = "/tmp/quillet-runfile-XXXXXX";
  ASSERT_NE(mkdtemp(folder_template), nullptr);
  const std::string folder = folder_template;
  const std::string program = folder + "/tool";
  const std::string marker = folder + "/ran";
  // No desktop handlers at all, so what is not started as a program opens nothing either.
  for (const char* variable : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
    g_setenv(variable, (folder + "/none").c_str(), TRUE);
  {
    std::ofstream out(program);
    out << "#!/bin/sh\npwd > ran.tmp && mv ran.tmp ran\n";
  }
  ASSERT_EQ(chmod(program.c_str(), 0644), 0);
  RunFile(program);
  RunFile("file://" + program);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  RunFile("file://" + program);
  g_usleep(500 * 1000);
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a file without the execute bit or named by an address ran";

  RunFile(program);
  for (int i = 0; i < 100 && access(marker.c_str(), F_OK) != 0; ++i) g_usleep(50 * 1000);
  std::ifstream ran(marker);
  std::string cwd;
  std::getline(ran, cwd);
  EXPECT_EQ(cwd, folder);
  std::remove(marker.c_str());
  std::remove(program.c_str());
  rmdir(folder.c_str());
}

}  // namespace
}  // namespace quillet::shell
