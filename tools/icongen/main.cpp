// Writes the program's icon for the hicolor icon theme: a PNG drawn at each
// size by the code that draws the tray icon, and the scalable SVG; or, with
// --ico, the Windows program's icon file with a picture of each size.
//   icongen OUTPUT_FOLDER NAME SIZE...
//   icongen --ico FILE SIZE...
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

void Put16(std::string& out, unsigned value) {
  out += char(value & 0xFF);
  out += char((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// One picture of an icon file: a 32-bit bitmap of twice the height (its
// colour rows, then the mask's, both bottom row first) with straight alpha,
// and a mask that shows the pixels at least half covered, for systems that
// ignore the alpha.
std::string IcoImage(int size) {
  std::vector<std::uint32_t> pixels = DrawClockIconArgb(size);
  const int maskStride = ((size + 31) / 32) * 4;
  std::string out;
  Put32(out, 40);
  Put32(out, std::uint32_t(size));
  Put32(out, std::uint32_t(size) * 2);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);
  Put32(out, std::uint32_t(size * size * 4 + maskStride * size));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) Put32(out, pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)]);
  for (int y = size - 1; y >= 0; --y) {
    std::string row(std::size_t(maskStride), '\0');
    for (int x = 0; x < size; ++x)
      if ((pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] >> 24) < 128)
        row[std::size_t(x / 8)] = char(row[std::size_t(x / 8)] | (0x80 >> (x % 8)));
    out += row;
  }
  return out;
}

std::string IcoFile(const std::vector<int>& sizes) {
  std::vector<std::string> images;
  for (int size : sizes) images.push_back(IcoImage(size));
  std::string out;
  Put16(out, 0);
  Put16(out, 1);  // an icon
  Put16(out, unsigned(sizes.size()));
  std::uint32_t offset = 6 + 16 * std::uint32_t(sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    out += char(sizes[i] >= 256 ? 0 : sizes[i]);
    out += char(sizes[i] >= 256 ? 0 : sizes[i]);
    out += '\0';  // no palette
    out += '\0';
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, std::uint32_t(images[i].size()));
    Put32(out, offset);
    offset += std::uint32_t(images[i].size());
  }
  for (const std::string& image : images) out += image;
  return out;
}

bool ParseSizes(int argc, char** argv, int first, std::vector<int>& sizes) {
  for (int i = first; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    if (size < 1 || size > 256) {
      std::fprintf(stderr, "icongen: no icon size: %s\n", argv[i]);
      return false;
    }
    sizes.push_back(size);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--ico") {
    std::vector<int> sizes;
    if (!ParseSizes(argc, argv, 3, sizes)) return 2;
    if (!WriteText(argv[2], IcoFile(sizes))) {
      std::fprintf(stderr, "icongen: could not write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: icongen OUTPUT_FOLDER NAME SIZE...\n       icongen --ico FILE SIZE...\n");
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
