#pragma once
// GDI drawing on our bitmap's pixel rows: the rows are copied into a DIB
// section of the same layout (24-bit, rows padded to 4 bytes, top-down),
// drawn on there and copied back. For the shapes and text that our own
// loops do not draw. Colours are COLORREF values.
#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

struct Pixels {
  std::uint8_t* Rows;  // row 0 at the top
  int Width;
  int Height;
  int Stride;
};

struct GdiStyle {
  std::uint32_t PenColour = 0;
  bool Fill = true;
  std::uint32_t FillColour = 0xFFFFFF;
};

struct GdiFont {
  std::string Name;  // UTF-8
  int Points = 8;
  bool Bold = false;
  bool Underline = false;
  std::uint32_t Colour = 0;
  // Pixels per inch of the pixels drawn on: 96 on a bitmap in units.
  int Dpi = 96;
};

struct GdiPoint {
  int X, Y;
};

void GdiPolygon(const Pixels& target, const std::vector<GdiPoint>& points, const GdiStyle& style);
// Right and bottom exclusive.
void GdiEllipse(const Pixels& target, int x1, int y1, int x2, int y2, const GdiStyle& style);
void GdiLine(const Pixels& target, int x1, int y1, int x2, int y2, std::uint32_t colour);
// text is UTF-8; the box behind it is filled when style.Fill.
void GdiText(const Pixels& target, int x, int y, const std::string& text, const GdiFont& font,
             const GdiStyle& style);
// The size of text in the font, in its pixels.
void GdiTextExtent(const std::string& text, const GdiFont& font, int& width, int& height);

// On a window's device context (an HDC, inside its WM_PAINT), in the
// screen's pixels: source drawn
// at (x, y) scaled to width by height, rows and columns dropped or repeated
// (COLORONCOLOR), only within the clip rectangle.
void DrawPixels(void* dc, const Pixels& source, int x, int y, int width, int height, int clipLeft, int clipTop,
                int clipRight, int clipBottom);

}  // namespace win32
