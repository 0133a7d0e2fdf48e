// An IconReader for unit tests of the logic above picture decoding: a file whose content is
// "picture WxH" reads as a W x H picture (each pixel's red channel its column, green its row);
// anything else is refused as no picture.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/compiler/stub_icon.h"

namespace quillet::testing {

class FakeIcons : public compiler::IconReader {
 public:
  Result<compiler::IconPicture> ReadIcon(const std::string& path) const override {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned width = 0, height = 0;
    if (std::sscanf(text.c_str(), "picture %ux%u", &width, &height) != 2 || width == 0 || height == 0)
      return make_error(ErrorCode::Invalid, "its content is not a PNG, SVG or ICO picture");
    compiler::IconPicture picture{width, height, {}};
    for (unsigned y = 0; y < height; ++y) {
      for (unsigned x = 0; x < width; ++x) {
        picture.rgba.insert(picture.rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
      }
    }
    return picture;
  }
};

}  // namespace quillet::testing
