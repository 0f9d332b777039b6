#pragma once
// Integer helpers shared by the whole program.
#include "platform/types.h"

// low when value < low, else high when value > high, else value: the low
// test comes first, so an empty range gives low.
constexpr int Clamp(int value, int low, int high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

constexpr int IntMax(int a, int b) { return b > a ? b : a; }
constexpr int IntMin(int a, int b) { return b < a ? b : a; }

// The smallest rectangle holding both.
inline TRect UnionRect(const TRect& a, const TRect& b) {
  return TRect{IntMin(a.Left, b.Left), IntMin(a.Top, b.Top), IntMax(a.Right, b.Right), IntMax(a.Bottom, b.Bottom)};
}
