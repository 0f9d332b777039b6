#pragma once
// Drawing on a bitmap or, inside a paint event, on a window. Antialiasing
// is off. Ellipses keep the box convention: right and bottom exclusive.
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

class TBitmap;

enum TBrushStyle { bsSolid, bsClear };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TFont {
  std::string Name = "Arial";
  int Size = 8;  // points
  bool Bold = false;
  bool Underline = false;
  TColor Color = clBlack;
};

class TCanvas {
 public:
  // The backend's painter over the target, alive as long as it is held;
  // each backend defines it.
  class Native;

  explicit TCanvas(TBitmap* target);
  virtual ~TCanvas();

  // While one lives, every drawing call on the canvas shares one painter
  // instead of making its own. The target must not change its size
  // meanwhile. Nests.
  class Batch {
   public:
    explicit Batch(TCanvas& canvas);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    TCanvas& canvas_;
  };

  TPen Pen;
  TBrush Brush;
  TFont Font;

  void FillRect(const TRect& rect);
  void Polygon(const std::vector<TPoint>& points);
  void Ellipse(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // Nearest-pixel stretch; pixels of the source's transparent colour are
  // skipped when the source is marked transparent.
  void StretchDraw(const TRect& rect, const TBitmap& source);
  void Draw(int x, int y, const TBitmap& source);
  void TextOut(int x, int y, const std::string& text);
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);

 protected:
  TCanvas() = default;
  // Null when there is nothing to paint on.
  virtual std::unique_ptr<Native> Begin();

 private:
  TBitmap* target_ = nullptr;
  TPoint penPos_;
  std::unique_ptr<Native> held_;
  int batchDepth_ = 0;
};
