// tarveicon DIR N...: the program's icons, made from the title picture as the
// data generator draws it, as DIR/<N>x<N>/apps/tarve.png for every size N
// (the layout of share/icons/hicolor). With --whole FILE also the whole
// title picture, to choose the square by.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "art_pictures.h"
#include "icon_image.h"
#include "platform/outputs/png_writer.h"

namespace {

// The T of the title (the A beside it cut off) under the glow of the sun.
constexpr icon::Square TitleSquare{12, 44, 100};

bool Write(const std::filesystem::path& path, const icon::RgbImage& image) {
  std::string error;
  if (!WriteRgbPng(path.string(), image.rgb.data(), image.w, image.h, &error)) {
    std::fprintf(stderr, "tarveicon: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string whole;
  std::vector<int> sizes;
  bool bad = argc < 2;
  for (int i = 2; i < argc && !bad; ++i) {
    const std::string_view arg = argv[i];
    int size = 0;
    if (arg == "--whole" && i + 1 < argc) {
      whole = argv[++i];
    } else if (std::from_chars(arg.data(), arg.data() + arg.size(), size).ptr == arg.data() + arg.size() &&
               size >= 1 && size <= 1024) {
      sizes.push_back(size);
    } else {
      bad = true;
    }
  }
  if (bad || (sizes.empty() && whole.empty())) {
    std::fprintf(stderr, "usage: tarveicon DIR N... [--whole FILE]   (N: 1 to 1024 pixels)\n");
    return 2;
  }
  const gen::Picture title = gen::MakeTitle();
  const icon::RgbImage picture = icon::ToRgb(title.pixels.data(), gen::PicW, gen::PicH, title.palette);
  if (!whole.empty() && !Write(whole, picture)) return 1;
  for (int size : sizes) {
    const std::filesystem::path dir =
        std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "tarveicon: cannot make %s: %s\n", dir.string().c_str(), ec.message().c_str());
      return 1;
    }
    if (!Write(dir / "tarve.png", icon::ScaleSquare(picture, TitleSquare, size))) return 1;
  }
  return 0;
}
