// Averaged pictures and shapes with soft edges.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "clock/smoothdraw.h"
#include "platform/bitmap.h"

namespace {

// SetSize comes first because the loops write w by h pixels. Each of them is overwritten, so a
// test knows the whole picture before it draws on it.
void Fill(TBitmap& bitmap, int w, int h, TColor colour) {
  bitmap.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bitmap.SetPixel(x, y, colour);
}

// The sum is divided by the pixel count, so the bitmap must not be empty.
double MeanRed(const TBitmap& bitmap) {
  double sum = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) sum += GetRValue(bitmap.Pixel(x, y));
  return sum / (bitmap.Width() * bitmap.Height());
}

}  // namespace

TEST(AreaAverage, HalvingAveragesEachBlockOfFour) {
  TBitmap source;
  Fill(source, 4, 2, RGB(0, 0, 0));
  source.SetPixel(0, 0, RGB(200, 100, 40));
  source.SetPixel(1, 1, RGB(200, 100, 40));
  source.SetPixel(3, 0, RGB(255, 255, 255));
  TBitmap half;
  // Each target pixel covers a block of 2 by 2. The left block holds two coloured and two black
  // pixels, so red is 2 * 200 / 4 = 100. The right one holds a single white pixel: 255 / 4 =
  // 63.75, rounded to 64.
  AreaAverage(half, 2, 1, source, clWhite);
  EXPECT_EQ(half.Pixel(0, 0), RGB(100, 50, 20));
  EXPECT_EQ(half.Pixel(1, 0), RGB(64, 64, 64));
}

TEST(AreaAverage, TheTransparentColourCountsAsTheFill) {
  TBitmap source;
  Fill(source, 2, 2, clRed);
  source.SetPixel(1, 1, RGB(0, 0, 0));
  source.Transparent = true;
  source.TransparentColor = clRed;
  TBitmap one;
  AreaAverage(one, 1, 1, source, clWhite);
  EXPECT_EQ(one.Pixel(0, 0), RGB(191, 191, 191)) << "three white quarters and a black one";
  source.Transparent = false;
  // With the flag off, TransparentColor no longer matters and the red counts as itself: 3 * 255 /
  // 4 = 191.25 in the red channel, nothing in the others.
  AreaAverage(one, 1, 1, source, clWhite);
  EXPECT_EQ(one.Pixel(0, 0), RGB(191, 0, 0));
}

// Whatever the ratio, nothing is lost or made up: the mean stays, a plain
// picture stays plain, and the same size is a copy.
TEST(AreaAverage, KeepsTheMeanAtEveryRatio) {
  TBitmap source;
  Fill(source, 464, 464, RGB(0, 0, 0));
  for (int y = 0; y < 464; ++y)
    for (int x = 0; x < 464; ++x) source.SetPixel(x, y, RGB((x * 7 + y * 3) % 256, 80, 80));
  // Apart from the same size, no side divides 464 evenly (464 / 290 = 1.6), so source pixels on a
  // border are shared between neighbouring target pixels.
  const struct {
    const char* name;
    int side;
  } rows[] = {{"the same size", 464}, {"150 %", 348}, {"125 %", 290}, {"a third", 155}, {"20 % at 1x", 46}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TBitmap made;
    AreaAverage(made, row.side, row.side, source, clWhite);
    ASSERT_EQ(made.Width(), row.side);
    // Rounding to whole levels can move the mean by up to half a level, which 0.6 allows for.
    EXPECT_NEAR(MeanRed(made), MeanRed(source), 0.6);
    EXPECT_EQ(GetGValue(made.Pixel(row.side / 2, row.side - 1)), 80);
  }
  TBitmap copy;
  AreaAverage(copy, 464, 464, source, clWhite);
  for (int y = 0; y < 464; y += 37) EXPECT_EQ(copy.Pixel(y, 463 - y), source.Pixel(y, 463 - y));
}

TEST(FillConvex, CoversPixelsByTheirPartInsideTheShape) {
  TBitmap target;
  Fill(target, 6, 6, clWhite);
  // From x 1 to 3.5 and y 1 to 5: whole pixels black, the half ones grey.
  FillConvex(target, {{1, 1}, {3.5, 1}, {3.5, 5}, {1, 5}}, RGB(0, 0, 0));
  EXPECT_EQ(target.Pixel(1, 2), RGB(0, 0, 0));
  EXPECT_EQ(target.Pixel(2, 4), RGB(0, 0, 0));
  // Column 3 spans x 3 to 4 and the shape ends at 3.5, so half the white stays: 127.5, rounded to
  // 128.
  EXPECT_EQ(target.Pixel(3, 3), RGB(128, 128, 128));
  EXPECT_EQ(target.Pixel(0, 3), clWhite);
  EXPECT_EQ(target.Pixel(4, 3), clWhite);
  EXPECT_EQ(target.Pixel(2, 5), clWhite);
}

TEST(FillConvex, AThinLineIsSoftNotGone) {
  TBitmap target;
  Fill(target, 20, 20, clWhite);
  // Half a pixel wide, slanting: its ink over the picture is its area.
  const TRect box = FillConvex(target, {{2, 2}, {2.5, 2}, {16.5, 18}, {16, 18}}, RGB(0, 0, 0));
  double ink = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ink += (255 - GetRValue(target.Pixel(x, y))) / 255.0;
  // The shape is 0.5 wide at each height and 16 high, so its area is 8 pixels.
  EXPECT_NEAR(ink, 0.5 * 16, 0.3);
  EXPECT_LE(box.Left, 2);
  EXPECT_GE(box.Right, 17);
}

TEST(FillEllipse, ADiscAndARingHoldTheirArea) {
  const struct {
    const char* name;
    // 0 fills the shape; otherwise the width of the band inward from the edge, so 1 leaves the
    // area between radii 5 and 4.
    double ring;
    double area;
  } rows[] = {{"disc", 0, std::numbers::pi * 25}, {"ring", 1, std::numbers::pi * (25 - 16)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TBitmap target;
    Fill(target, 14, 14, clWhite);
    FillEllipse(target, {7, 7}, 5, 5, row.ring, RGB(0, 0, 0));
    double ink = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) ink += (255 - GetRValue(target.Pixel(x, y))) / 255.0;
    EXPECT_NEAR(ink, row.area, 0.5);
    EXPECT_EQ(target.Pixel(7, 7), row.ring > 0 ? clWhite : RGB(0, 0, 0));
  }
}
