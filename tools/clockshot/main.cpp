// Draws the clock with each dial at 10:08:37, at 100 % and at 20 %, through
// the program's own renderer, and writes PNGs cut to the window's ellipse.
#include <QColor>
#include <QImage>
#include <QRegion>
#include <cstdio>
#include <string>

#include "clock/tocsal.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/ticks.h"
#include "resources/carrier.h"

namespace {

void Save(const TBitmap& picture, const std::string& file) {
  const int w = picture.Width();
  const int h = picture.Height();
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QRegion shape(1, 1, w - 2, h - 2, QRegion::Ellipse);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (shape.contains(QPoint(x, y))) {
        TColor c = picture.Pixel(x, y);
        image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
      }
  if (!image.save(QString::fromStdString(file))) std::fprintf(stderr, "cannot write %s\n", file.c_str());
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: clockshot OUTDIR\n");
    return 2;
  }
  const std::string out = argv[1];
  Application()->Initialize("offscreen");
  SetLocalTimeSource([] { return TLocalTime{2026, 12, 18, 10, 8, 37, 0}; });
  TBitmap carrier;
  LoadCarrierBitmap(carrier);
  TTocsal* clock = new TTocsal(nullptr, &carrier);
  const std::string dials = clock->DialList();
  for (std::size_t start = 0; start < dials.size();) {
    std::size_t end = dials.find("\r\n", start);
    const std::string dial = dials.substr(start, end - start);
    start = end + 2;
    clock->SetDial(dial);
    for (int size : {100, 20}) {
      clock->SetSize(size);
      Save(*clock->Picture(), out + "/clock-" + Lower(dial) + (size == 100 ? "" : "-20") + ".png");
    }
    clock->SetSize(100);
  }
  clock->Release();
  return 0;
}
