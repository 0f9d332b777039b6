#pragma once
// A form's window as its canvas sees it inside WM_PAINT: the device
// context and the area being repainted.
#include <algorithm>

#include "platform/canvas.h"
#include "platform/win32/system/nativewindow.h"

class TCanvas::Native {
 public:
  Native(win32::NativeDc dc, const TRect& area) : Dc(dc), Area(area) {}
  TRect Changeable(const TRect& r) const {
    return TRect{std::max(r.Left, Area.Left), std::max(r.Top, Area.Top), std::min(r.Right, Area.Right),
                 std::min(r.Bottom, Area.Bottom)};
  }

  win32::NativeDc Dc;
  TRect Area;
};
