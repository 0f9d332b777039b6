// Drawing on a bitmap, on whichever backend is built.
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/winconst.h"

namespace {

// Shapes and text land in the bitmap's own rows, whoever draws them.
TEST(Canvas, ShapesAndTextLandInTheBitmapRows) {
  // Text needs the toolkit's fonts on Linux.
  Application()->Initialize("offscreen");
  TBitmap bitmap(40, 30);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Color = clBlue;
  canvas.FillRect(TRect{0, 0, 40, 30});
  canvas.Pen.Color = clRed;
  canvas.Brush.Color = clRed;
  canvas.Polygon({{2, 2}, {12, 2}, {12, 12}, {2, 12}});
  EXPECT_EQ(bitmap.Pixel(7, 7), clRed);
  EXPECT_EQ(bitmap.Pixel(14, 7), clBlue);
  canvas.Brush.Color = clWhite;
  canvas.Pen.Color = clWhite;
  canvas.Ellipse(20, 0, 40, 20);
  EXPECT_EQ(bitmap.Pixel(30, 10), clWhite) << "the centre";
  EXPECT_EQ(bitmap.Pixel(20, 0), clBlue) << "the box's corner stays";
  EXPECT_EQ(bitmap.Pixel(39, 10), clWhite) << "right edge exclusive: x 39 is the last column";

  TBitmap text(60, 20);
  text.Canvas().Font.Color = clBlack;
  text.Canvas().TextOut(0, 0, "Tocsal");
  // Inked pixels, whether the backend smooths the glyphs' edges or not.
  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) inked += text.Pixel(x, y) != clWhite;
  EXPECT_GT(inked, 10);
  EXPECT_GT(text.Canvas().TextWidth("Tocsal"), text.Canvas().TextWidth("T"));
  EXPECT_GT(text.Canvas().TextHeight("T"), 5);
}

}  // namespace
