// TCanvas on Win32: on a bitmap, rectangles and pictures are our own
// loops, shapes and text GDI's; on a window (inside WM_PAINT) only
// rectangles and pictures, all the program draws there. A canvas may also
// draw in units on a bitmap of the screen's pixels (a list's items).
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/bitmap.h"
#include "platform/win32/system/devicepixels.h"
#include "platform/win32/system/gdi.h"
#include "platform/win32/system/nativewindow.h"
#include "platform/win32/windowcanvas.h"

// On our bitmap, rectangles and pictures are our own loops, shapes and text
// GDI's. On a window (inside its WM_PAINT) a canvas fills rectangles and
// copies pictures; the program draws nothing else there.

namespace {

win32::Pixels PixelsOf(TBitmap* bitmap) {
  return win32::Pixels{bitmap->ScanLine(0), bitmap->Width(), bitmap->Height(), bitmap->RowBytes()};
}

win32::GdiStyle StyleOf(const TPen& pen, const TBrush& brush) {
  return win32::GdiStyle{pen.Color, brush.Style == bsSolid, brush.Color};
}

win32::Pixels PixelsOf(const TBitmap& bitmap) {
  return win32::Pixels{const_cast<std::uint8_t*>(bitmap.ScanLine(0)), bitmap.Width(), bitmap.Height(),
                       bitmap.RowBytes()};
}

win32::GdiFont FontOf(const TFont& font) {
  return win32::GdiFont{font.Name, font.Size, font.Bold, font.Underline, font.Color};
}

// The bitmap drawn on, and its pixels per unit of the coordinates given.
struct Surface {
  TBitmap* Bitmap = nullptr;
  double Scale = 1.0;
  int At(int units) const { return Scale == 1.0 ? units : int(std::lround(units * Scale)); }
};

Surface SurfaceOf(TBitmap* target, const TCanvas::Native* native) {
  if (target) return Surface{target, 1.0};
  if (native && native->Bitmap) return Surface{native->Bitmap, native->Scale};
  return Surface{};
}

// At the screen's pixels, within the area being repainted.
void DrawOnWindow(const TCanvas::Native& window, const TBitmap& source, int left, int top, int width, int height) {
  int clipLeft = window.Area.Left, clipTop = window.Area.Top, clipRight = window.Area.Right,
      clipBottom = window.Area.Bottom;
  win32::AreaToDevice(clipLeft, clipTop, clipRight, clipBottom);
  win32::DrawPixels(window.Dc, PixelsOf(source), left, top, width, height, clipLeft, clipTop, clipRight, clipBottom);
}

}  // namespace

// Every GDI call here works on its own copy of the rows: nothing to share.
TCanvas::Batch::Batch(TCanvas& canvas) : canvas_(canvas) {}
TCanvas::Batch::~Batch() = default;

TCanvas::TCanvas(TBitmap* target) : target_(target) {}

TCanvas::~TCanvas() = default;

std::unique_ptr<TCanvas::Native> TCanvas::Begin() { return nullptr; }

void TCanvas::FillRect(const TRect& rect) {
  auto scope = target_ ? nullptr : Begin();
  const Surface on = SurfaceOf(target_, scope.get());
  if (!on.Bitmap) {
    if (Native* window = scope.get()) {
      const TRect r = window->Changeable(rect);
      win32::FillNative(window->Dc, r.Left, r.Top, r.Right, r.Bottom, Brush.Color);
    }
    return;
  }
  if (on.Bitmap->Empty()) return;
  const int x0 = std::max(0, on.At(rect.Left)), x1 = std::min(on.Bitmap->Width(), on.At(rect.Right));
  const int y0 = std::max(0, on.At(rect.Top)), y1 = std::min(on.Bitmap->Height(), on.At(rect.Bottom));
  const std::uint8_t b = std::uint8_t(GetBValue(Brush.Color)), g = std::uint8_t(GetGValue(Brush.Color)),
                     r = std::uint8_t(GetRValue(Brush.Color));
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* d = on.Bitmap->ScanLine(y) + 3 * x0;
    for (int x = x0; x < x1; ++x, d += 3) {
      d[0] = b;
      d[1] = g;
      d[2] = r;
    }
  }
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  auto scope = target_ ? nullptr : Begin();
  const Surface on = SurfaceOf(target_, scope.get());
  if (!on.Bitmap || on.Bitmap->Empty()) return;
  std::vector<win32::GdiPoint> corners;
  for (const TPoint& p : points) corners.push_back(win32::GdiPoint{on.At(p.x), on.At(p.y)});
  win32::GdiPolygon(PixelsOf(on.Bitmap), corners, StyleOf(Pen, Brush));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  auto scope = target_ ? nullptr : Begin();
  const Surface on = SurfaceOf(target_, scope.get());
  if (!on.Bitmap || on.Bitmap->Empty()) return;
  win32::GdiEllipse(PixelsOf(on.Bitmap), on.At(x1), on.At(y1), on.At(x2), on.At(y2), StyleOf(Pen, Brush));
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  auto scope = target_ ? nullptr : Begin();
  const Surface on = SurfaceOf(target_, scope.get());
  if (on.Bitmap && !on.Bitmap->Empty())
    win32::GdiLine(PixelsOf(on.Bitmap), on.At(penPos_.x), on.At(penPos_.y), on.At(x), on.At(y), Pen.Color);
  penPos_ = {x, y};
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& source) {
  if (source.Empty() || rect.Width() <= 0 || rect.Height() <= 0) return;
  auto scope = target_ ? nullptr : Begin();
  const Surface on = SurfaceOf(target_, scope.get());
  if (on.Bitmap) {
    StretchPixels(*on.Bitmap, TRect{on.At(rect.Left), on.At(rect.Top), on.At(rect.Right), on.At(rect.Bottom)}, source);
    return;
  }
  if (Native* window = scope.get()) {
    int left = rect.Left, top = rect.Top, right = rect.Right, bottom = rect.Bottom;
    win32::AreaToDevice(left, top, right, bottom);
    DrawOnWindow(*window, source, left, top, right - left, bottom - top);
  }
}

// A picture of as many pixels as the screen has goes over pixel for pixel.
void TCanvas::Draw(int x, int y, const TBitmap& source) {
  if (target_ || source.Empty()) {
    StretchDraw(TRect{x, y, x + source.Width(), y + source.Height()}, source);
    return;
  }
  auto scope = Begin();
  Native* native = scope.get();
  if (!native) return;
  const double pixels = native->Bitmap ? native->Scale : win32::DeviceRatio();
  const double scale = pixels / (source.PixelRatio > 0 ? source.PixelRatio : 1.0);
  const int width = scale == 1.0 ? source.Width() : int(std::lround(source.Width() * scale));
  const int height = scale == 1.0 ? source.Height() : int(std::lround(source.Height() * scale));
  if (native->Bitmap) {
    const Surface on = SurfaceOf(nullptr, native);
    StretchPixels(*native->Bitmap, TRect{on.At(x), on.At(y), on.At(x) + width, on.At(y) + height}, source);
    return;
  }
  DrawOnWindow(*native, source, win32::ToDevice(x), win32::ToDevice(y), width, height);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  auto scope = target_ ? nullptr : Begin();
  const Surface on = SurfaceOf(target_, scope.get());
  if (!on.Bitmap || on.Bitmap->Empty()) return;
  win32::GdiFont font = FontOf(Font);
  font.Dpi = on.At(96);
  win32::GdiText(PixelsOf(on.Bitmap), on.At(x), on.At(y), text, font, StyleOf(Pen, Brush));
}

int TCanvas::TextWidth(const std::string& text) {
  int width = 0, height = 0;
  win32::GdiTextExtent(text, FontOf(Font), width, height);
  return width;
}

int TCanvas::TextHeight(const std::string& text) {
  int width = 0, height = 0;
  win32::GdiTextExtent(text, FontOf(Font), width, height);
  return height;
}
