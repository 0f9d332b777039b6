#pragma once
// Drawing with soft edges on our bitmap, in the program's own loops so both
// backends draw the same pixels: pictures made smaller by averaging every
// source pixel they cover, and shapes whose edge pixels take the colour by
// the part of them the shape covers. Coordinates are continuous: pixel
// (x, y) spans x..x+1, its centre is at x + 0.5.
#include <vector>

#include "platform/types.h"

class TBitmap;

struct TSpot {
  double x = 0;
  double y = 0;
};

// target becomes width by height, each pixel the mean of the part of
// source it covers. Pixels of source's transparent colour (when it is
// marked transparent) count as fill.
void AreaAverage(TBitmap& target, int width, int height, const TBitmap& source, TColor fill);

// A convex polygon in colour; returns the pixels it can have touched.
TRect FillConvex(TBitmap& target, const std::vector<TSpot>& corners, TColor colour);

// The ellipse about centre with half-axes rx and ry; with ring > 0 only a
// band of that width inside its edge.
TRect FillEllipse(TBitmap& target, TSpot centre, double rx, double ry, double ring, TColor colour);
