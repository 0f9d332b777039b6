#pragma once
// The hand style and the current hand angles.
#include <string>
#include <vector>

#include "platform/types.h"

struct TClockHand {
  int Width = 0;      // half the width at the centre, pixels at 100 %
  TColor Colour = 0;
  int Length = 0;     // percent of the dial's radius
  int Tail = 0;       // percent of the hand's own length
  int Circle = 0;     // ring (< 0) or disc (> 0) radius at the tail's end
  double Angle = 0;   // radians clockwise from twelve, written by Render
};

struct TClockHandInfo {
  bool Defined = false;
  TClockHand Hands[3];  // hour, minute, second
  TColor CapColour = 0;
  std::string SourceDial;
};

// What DrawHand works from for one hand.
struct THandDrawing {
  TColor Colour = 0;
  int Length = 0;
  int Tail = 0;
  int HalfWidth = 0;  // already scaled to the clock's size
  int Circle = 0;
  double Angle = 0;
  bool DarkWhenThin = false;
  double ExactHalfWidth = 0;  // HalfWidth before rounding, for soft edges
};

// One filled pass of a hand: two triangles sharing the cross line.
struct THandPass {
  TColor Colour = 0;
  TPoint Side1;
  TPoint Side2;
};

struct THandShape {
  TPoint Tip;
  TPoint TailEnd;
  std::vector<THandPass> Passes;  // widest first
  bool HasCircle = false;
  bool CircleFilled = false;
  TRect CircleBox;  // right and bottom exclusive
  TColor CircleColour = 0;
};
