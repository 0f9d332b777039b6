// Writes the program's icon for the hicolor icon theme: a PNG drawn at each
// size by the code that draws the tray icon, and the scalable SVG.
//   icongen OUTPUT_FOLDER NAME SIZE...
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tray/clockicon.h"

namespace fs = std::filesystem;

namespace {

bool WritePng(const fs::path& file, int size) {
  std::vector<std::uint32_t> pixels = DrawClockIconArgb(size);
  QImage image(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.setPixel(x, y, pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)]);
  return image.save(QString::fromStdString(file.string()), "PNG");
}

bool WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: icongen OUTPUT_FOLDER NAME SIZE...\n");
    return 2;
  }
  fs::path root = argv[1];
  std::string name = argv[2];
  for (int i = 3; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "icongen: no icon size: %s\n", argv[i]);
      return 2;
    }
    fs::path folder = root / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    fs::create_directories(folder);
    if (!WritePng(folder / (name + ".png"), size)) {
      std::fprintf(stderr, "icongen: could not write the %d px icon\n", size);
      return 1;
    }
  }
  fs::path scalable = root / "scalable" / "apps";
  fs::create_directories(scalable);
  if (!WriteText(scalable / (name + ".svg"), ClockIconSvg())) {
    std::fprintf(stderr, "icongen: could not write the scalable icon\n");
    return 1;
  }
  return 0;
}
