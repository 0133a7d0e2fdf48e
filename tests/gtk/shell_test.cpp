// Desktop helpers: the icon image decoder on the stub's own icon file, and RunFile's URIs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "gtk/shell/icon_image.h"
#include "gtk/shell/run_file.h"

namespace quillet::shell {
namespace {

std::vector<uint8_t> icon_image() {
  std::ifstream file(QUILLET_SOURCE_DIR "/assets/ebook.ico", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return bytes.size() > 22 ? std::vector<uint8_t>(bytes.begin() + 22, bytes.end()) : std::vector<uint8_t>();
}

struct Pixel {
  int x, y;
  int r, g, b, a;
};

TEST(DecodeIconImageTest, ReadsRowsBottomUpWithPaletteAndMask) {
  auto image = icon_image();
  ASSERT_EQ(image.size(), kIconImageSize);
  GdkPixbuf* picture = DecodeIconImage(image.data(), image.size());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(picture), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(picture), 32);
  // Points of the drawing (top-down): background, cover, title plate, ribbon, page block.
  // clang-format off
  const Pixel expected[] = {
      {0, 0, 0, 0, 0, 0},           {15, 20, 58, 98, 170, 255}, {13, 10, 240, 200, 60, 255},
      {22, 5, 200, 60, 40, 255},    {8, 26, 250, 248, 238, 255}, {31, 31, 0, 0, 0, 0},
  };
  // clang-format on
  const guchar* pixels = gdk_pixbuf_get_pixels(picture);
  int stride = gdk_pixbuf_get_rowstride(picture);
  for (const auto& p : expected) {
    const guchar* px = pixels + p.y * stride + p.x * 4;
    EXPECT_EQ(px[3], p.a) << p.x << "," << p.y;
    if (p.a) {
      EXPECT_EQ(px[0], p.r) << p.x << "," << p.y;
      EXPECT_EQ(px[1], p.g) << p.x << "," << p.y;
      EXPECT_EQ(px[2], p.b) << p.x << "," << p.y;
    }
  }
  g_object_unref(picture);
}

TEST(DecodeIconImageTest, RefusesOtherLayouts) {
  auto image = icon_image();
  ASSERT_EQ(image.size(), kIconImageSize);
  EXPECT_EQ(DecodeIconImage(image.data(), image.size() - 1), nullptr);
  auto wrong_depth = image;
  wrong_depth[14] = 4;
  EXPECT_EQ(DecodeIconImage(wrong_depth.data(), wrong_depth.size()), nullptr);
  auto wrong_height = image;
  wrong_height[8] = 32;
  EXPECT_EQ(DecodeIconImage(wrong_height.data(), wrong_height.size()), nullptr);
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
