#pragma once
// What a canvas without a bitmap of its own draws on: a form's window
// inside WM_PAINT (the device context and the area being repainted, in
// units), or a bitmap of the screen's pixels that the program draws on in
// units (a list's items), Scale pixels to the unit.
#include <algorithm>

#include "platform/canvas.h"
#include "platform/win32/system/nativewindow.h"

class TCanvas::Native {
 public:
  Native(win32::NativeDc dc, const TRect& area) : Dc(dc), Area(area) {}
  Native(TBitmap* bitmap, double scale) : Bitmap(bitmap), Scale(scale) {}
  TRect Changeable(const TRect& r) const {
    return TRect{std::max(r.Left, Area.Left), std::max(r.Top, Area.Top), std::min(r.Right, Area.Right),
                 std::min(r.Bottom, Area.Bottom)};
  }

  win32::NativeDc Dc = nullptr;
  TRect Area;
  TBitmap* Bitmap = nullptr;
  double Scale = 1.0;
};
