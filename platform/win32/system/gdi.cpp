/*
 * Draws shapes and text with GDI into 24-bit pixel rows in memory, and puts such rows on a device
 * context. The drawing functions hand a callback through OnCopy to WithCopy, which runs it on a
 * temporary bitmap holding a copy of the rows and then copies the result back. DrawPixels takes
 * the same way without the copy back. GdiTextExtent needs no pixels, but shares MakeFont with
 * GdiText so that measured and drawn text agree.
 */
#include "platform/win32/system/gdi.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include <windows.h>

#include "platform/win32/system/widetext.h"

namespace win32 {

namespace {

// At the resolution of the pixels drawn on, not the screen's: text on our
// bitmaps is in the program's units unless drawn at the screen's pixels.
HFONT MakeFont(const GdiFont& font) {
  // A negative height asks for the character height without internal leading. MulDiv rounds: 8
  // points at 96 dpi are 10.67, so the height is -11.
  int height = -::MulDiv(font.Points > 0 ? font.Points : 8, font.Dpi > 0 ? font.Dpi : 96, 72);
  return ::CreateFontW(height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, font.Underline, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                       DEFAULT_PITCH, Wide(font.Name).c_str());
}

// Runs draw on a memory DC (compatible with like) over a copy of the rows,
// then copies them back when asked.
void WithCopy(const Pixels& target, HDC like, bool back, const std::function<void(HDC)>& draw) {
  if (target.Width <= 0 || target.Height <= 0) return;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = target.Width;
  // A negative height makes the bitmap top-down, so that its row 0 is the first row of the target
  // in the copy loops.
  info.bmiHeader.biHeight = -target.Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(like);
  HBITMAP dib = dc ? ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  // On failure the callback never runs and the target's rows stay as they were.
  if (!dc || !dib || !bits) {
    if (dib) ::DeleteObject(dib);
    if (dc) ::DeleteDC(dc);
    return;
  }
  // Bitmap rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes and gets a
  // stride of 16.
  const int stride = (target.Width * 3 + 3) & ~3;
  // The shorter of the two strides, so that a copy runs past the row of neither buffer when their
  // padding differs.
  const std::size_t row = std::size_t(std::min(stride, target.Stride));
  for (int y = 0; y < target.Height; ++y)
    std::memcpy(static_cast<std::uint8_t*>(bits) + std::size_t(y) * stride, target.Rows + std::size_t(y) * target.Stride, row);
  HGDIOBJ old = ::SelectObject(dc, dib);
  // GDI may batch its calls; the flush after this finishes them before the bits are read directly.
  draw(dc);
  ::GdiFlush();
  if (back)
    for (int y = 0; y < target.Height; ++y)
      std::memcpy(target.Rows + std::size_t(y) * target.Stride, static_cast<std::uint8_t*>(bits) + std::size_t(y) * stride, row);
  ::SelectObject(dc, old);
  ::DeleteObject(dib);
  ::DeleteDC(dc);
}

void OnCopy(const Pixels& target, const std::function<void(HDC)>& draw) { WithCopy(target, nullptr, true, draw); }

// Pen and brush of the style, selected for the scope.
class Tools {
 public:
  Tools(HDC dc, const GdiStyle& style) : dc_(dc) {
    pen_ = ::CreatePen(PS_SOLID, 1, style.PenColour);
    // The stock null brush leaves the inside of a shape untouched.
    brush_ = style.Fill ? ::CreateSolidBrush(style.FillColour) : HBRUSH(::GetStockObject(NULL_BRUSH));
    oldPen_ = ::SelectObject(dc, pen_);
    oldBrush_ = ::SelectObject(dc, brush_);
    owned_ = style.Fill;
  }
  // The old objects go back in first, since a pen or brush must not be deleted while selected.
  // This runs at the end of the callback, while WithCopy's DC still exists.
  ~Tools() {
    ::SelectObject(dc_, oldPen_);
    ::SelectObject(dc_, oldBrush_);
    ::DeleteObject(pen_);
    if (owned_) ::DeleteObject(brush_);
  }

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldPen_, oldBrush_;
  bool owned_;
};

}  // namespace

void GdiPolygon(const Pixels& target, const std::vector<GdiPoint>& points, const GdiStyle& style) {
  if (points.empty()) return;
  std::vector<POINT> corners;
  for (const GdiPoint& p : points) corners.push_back(POINT{p.X, p.Y});
  OnCopy(target, [&](HDC dc) {
    Tools tools(dc, style);
    ::Polygon(dc, corners.data(), int(corners.size()));
  });
}

void GdiEllipse(const Pixels& target, int x1, int y1, int x2, int y2, const GdiStyle& style) {
  // An empty or reversed box draws nothing.
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  OnCopy(target, [&](HDC dc) {
    Tools tools(dc, style);
    ::Ellipse(dc, x1, y1, x2, y2);
  });
}

void GdiLine(const Pixels& target, int x1, int y1, int x2, int y2, std::uint32_t colour) {
  // LineTo leaves out its end point: a line from x 0 to x 5 sets pixels 0 to 4.
  OnCopy(target, [&](HDC dc) {
    Tools tools(dc, GdiStyle{colour, false, 0});
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
  });
}

void GdiText(const Pixels& target, int x, int y, const std::string& text, const GdiFont& font,
             const GdiStyle& style) {
  const std::wstring wide = Wide(text);
  // With Fill set, the text's background is painted in FillColour; otherwise the pixels between
  // the strokes stay.
  OnCopy(target, [&](HDC dc) {
    HFONT f = MakeFont(font);
    HGDIOBJ old = ::SelectObject(dc, f);
    ::SetTextColor(dc, font.Colour);
    ::SetBkColor(dc, style.FillColour);
    ::SetBkMode(dc, style.Fill ? OPAQUE : TRANSPARENT);
    ::TextOutW(dc, x, y, wide.c_str(), int(wide.size()));
    ::SelectObject(dc, old);
    ::DeleteObject(f);
  });
}

void GdiTextExtent(const std::string& text, const GdiFont& font, int& width, int& height) {
  const std::wstring wide = Wide(text);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HFONT f = MakeFont(font);
  HGDIOBJ old = ::SelectObject(dc, f);
  SIZE size = {0, 0};
  ::GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
  TEXTMETRICW metrics = {};
  ::GetTextMetricsW(dc, &metrics);
  width = size.cx;
  // The height comes from the font and not from the string, so it is the same for every text, an
  // empty one included.
  height = metrics.tmHeight;
  ::SelectObject(dc, old);
  ::DeleteObject(f);
  ::DeleteDC(dc);
}

void DrawPixels(void* target, const Pixels& source, int x, int y, int width, int height, int clipLeft, int clipTop,
                int clipRight, int clipBottom) {
  HDC dc = static_cast<HDC>(target);
  if (!dc || width <= 0 || height <= 0) return;
  // The part of the destination inside the clip rectangle; if nothing is left, the copy is not
  // even made.
  const int left = std::max(x, clipLeft), top = std::max(y, clipTop);
  const int right = std::min(x + width, clipRight), bottom = std::min(y + height, clipBottom);
  if (right <= left || bottom <= top) return;
  WithCopy(source, dc, false, [&](HDC memory) {
    // At equal size only the visible part is copied. With x at 10 and clipLeft at 25, it starts at
    // source column 15.
    if (width == source.Width && height == source.Height) {
      ::BitBlt(dc, left, top, right - left, bottom - top, memory, left - x, top - y, SRCCOPY);
      return;
    }
    // The whole picture is stretched under a clip region, so the scaling doesn't shift with the
    // clip. Saving the DC lets the caller's clip region and stretch mode be restored afterwards.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, left, top, right, bottom);
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchBlt(dc, x, y, width, height, memory, 0, 0, source.Width, source.Height, SRCCOPY);
    ::RestoreDC(dc, saved);
  });
}

}  // namespace win32
