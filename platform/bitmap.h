#pragma once
// Our bitmap: rows of 3-byte pixels (blue, green, red), each row padded to a
// multiple of 4 bytes, padding kept. Loading a 24-bit BMP keeps the pixel
// array byte for byte; saving writes it back unchanged, bottom-up, so a
// bitmap that carries data survives a load and save. 1-, 4- and 8-bit
// files are expanded to 24 bits on load. Row 0 is the top row.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

class TStream;
class TCanvas;

class TBitmap : public TObject {
 public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // New pixels are white; the kept part of the picture stays. Throws
  // EStreamError past 65536 pixels a side or 256 MiB of pixel rows.
  void SetSize(int width, int height);
  // Bits per pixel of the file last loaded (24 after SetSize).
  int SourceBits() const { return sourceBits_; }

  std::uint8_t* ScanLine(int row);
  const std::uint8_t* ScanLine(int row) const;
  int RowBytes() const { return stride_; }
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor colour);

  bool Transparent = false;
  TColor TransparentColor = clWhite;
  // Pixels per unit of a window's coordinates: a window canvas draws a
  // bitmap of ratio 2 at half its size, pixel for pixel on the screen.
  double PixelRatio = 1.0;

  // Throws EStreamError on data that is no supported BMP; the bitmap is
  // unchanged then.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  bool LoadFromFile(const std::string& fileName);
  bool SaveToFile(const std::string& fileName) const;
  void Assign(const TBitmap& source);
  // Assign without the copy: the pixels move over and source is left empty.
  void TakeOver(TBitmap& source);

  TCanvas& Canvas();

 private:
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  int sourceBits_ = 24;
  std::vector<std::uint8_t> pixels_;  // top row first
  std::unique_ptr<TCanvas> canvas_;
};

// Draws source stretched into rect of target by nearest pixel, leaving
// target's pixels where source has its transparent colour (if set). The
// canvas's StretchDraw onto a bitmap, in our own loop on both backends.
void StretchPixels(TBitmap& target, const TRect& rect, const TBitmap& source);
