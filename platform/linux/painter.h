#pragma once
// A canvas's painter on Linux: a QPainter over a bitmap's memory, or one
// that a paint event holds.
#include "platform/canvas.h"

class QPainter;

class TCanvas::Native {
 public:
  virtual ~Native() = default;
  virtual QPainter* Painter() = 0;
  // The part of area that this painting can change.
  virtual TRect Changeable(const TRect& area) const { return area; }
};

// A painter that someone else holds, such as a paint event's.
class BorrowedPainter final : public TCanvas::Native {
 public:
  explicit BorrowedPainter(QPainter* painter) : painter_(painter) {}
  QPainter* Painter() override { return painter_; }

 private:
  QPainter* painter_;
};
