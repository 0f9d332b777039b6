// Drawing the face and hands into FBuffer.
#include <cmath>
#include <cstring>

#include "clock/intmath.h"
#include "clock/tocsal.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/form.h"
#include "platform/guard.h"
#include "support/general.h"

namespace {

// The clock's own value of pi: a full turn is 6.284 radians.
constexpr double Pi = 3.142;
constexpr double HalfPi = 1.571;

// Halves go to the even neighbour.
int RoundEven(double value) { return int(std::nearbyint(value)); }

TColor Scaled(int r, int g, int b, int percent) { return RGB(r * percent / 100, g * percent / 100, b * percent / 100); }

void Include(TRect& area, bool& known, const TRect& box) {
  if (!known) {
    area = box;
    known = true;
    return;
  }
  area.Left = IntMin(area.Left, box.Left);
  area.Top = IntMin(area.Top, box.Top);
  area.Right = IntMax(area.Right, box.Right);
  area.Bottom = IntMax(area.Bottom, box.Bottom);
}

TRect AroundPoint(const TPoint& p) { return TRect{p.x - 1, p.y - 1, p.x + 2, p.y + 2}; }

}  // namespace

void TTocsal::SetFacePicture(TBitmap* picture) {
  BeginUpdate();
  Guard([&] {
    int w = picture ? IntMax(picture->Width(), 1) : 300;
    int h = picture ? IntMax(picture->Height(), 1) : 300;
    FFace->Transparent = false;
    FFace->SetSize(w, h);
    FFace->Canvas().Brush.Color = FWindow->Color();
    FFace->Canvas().Brush.Style = bsSolid;
    FFace->Canvas().FillRect(TRect{0, 0, w, h});
    if (picture) {
      FFace->Canvas().Draw(0, 0, *picture);
      FFace->TransparentColor = FFace->Pixel(0, 0);
    }
    SetSize(FSize);
    FFace->Transparent = true;
    FRedraw = true;
  });
  EndUpdate();
}

void TTocsal::Render(int w, int h, bool paint) {
  Guard([&] {
    w = IntMax(w, 1);
    h = IntMax(h, 1);
    faceKept_ = false;
    // The window is shown this picture whole: what it showed before is no
    // measure for the next partial paint.
    shownKnown_ = false;
    FBuffer->SetSize(w, h);
    FCentreX = FFace->Width() / 2;
    FCentreY = FFace->Height() / 2;
    {
      TCanvas& canvas = FBuffer->Canvas();
      TCanvas::Batch batch(canvas);
      canvas.Brush.Color = FWindow->Color();
      canvas.Brush.Style = bsSolid;
      canvas.FillRect(TRect{0, 0, w, h});
      canvas.StretchDraw(TRect{0, 0, w, h}, *FFace);
    }
    keptFace_.Assign(*FBuffer);
    faceKept_ = true;
    DrawHands();
  });
  if (paint) Paint();
}

bool TTocsal::RenderHands(int w, int h) {
  return GuardValue(false, [&] {
    if (!faceKept_ || !handsAreaKnown_ || w != FBuffer->Width() || h != FBuffer->Height() ||
        keptFace_.Width() != w || keptFace_.Height() != h)
      return false;
    const int left = IntMax(handsArea_.Left, 0);
    const int right = IntMin(handsArea_.Right, w);
    for (int y = IntMax(handsArea_.Top, 0); y < IntMin(handsArea_.Bottom, h); ++y)
      if (right > left) std::memcpy(FBuffer->ScanLine(y) + 3 * left, keptFace_.ScanLine(y) + 3 * left, std::size_t(3 * (right - left)));
    DrawHands();
    return true;
  });
}

void TTocsal::DrawHands() {
  THandAngles angles = HandAngles();
  FHands.Hands[0].Angle = angles.Hour;
  FHands.Hands[1].Angle = angles.Minute;
  FHands.Hands[2].Angle = angles.Second;

  handsAreaKnown_ = false;
  if (!FHands.Defined) return;
  TCanvas::Batch batch(FBuffer->Canvas());
  for (int i = 0; i < 3; ++i) {
    const TClockHand& hand = FHands.Hands[i];
    THandDrawing drawing{hand.Colour, hand.Length, hand.Tail, Clamp(hand.Width * FSize / 100, 0, 10),
                         hand.Circle, hand.Angle, i < 2};
    DrawHand(drawing);
  }
  DrawCap(FHands.CapColour);
}

THandAngles TTocsal::HandAngles() const {
  int unused = 0;
  return const_cast<TTocsal*>(this)->ComputeTime(false, unused);
}

THandShape TTocsal::HandShape(const THandDrawing& hand) const {
  THandShape shape;
  int R = GetRValue(hand.Colour);
  int G = GetGValue(hand.Colour);
  int B = GetBValue(hand.Colour);
  const int d = IntMin(FBuffer->Width(), FBuffer->Height());
  const int L = hand.Length * d / 200;
  const int T = Clamp(hand.Tail, 1, 100) * L / 100;
  const double cx = ScaledCentreX();
  const double cy = ScaledCentreY();
  const double a = hand.Angle;
  shape.Tip = {RoundEven(cx + L * std::sin(-a - Pi)), RoundEven(cy + L * std::cos(a + Pi))};
  shape.TailEnd = {RoundEven(cx + T * std::sin((-a - Pi) + Pi)), RoundEven(cy + T * std::cos((a + Pi) + Pi))};
  if (hand.DarkWhenThin && hand.HalfWidth == 0) R = G = B = 0;
  const int w = hand.HalfWidth;
  for (int n = w; n >= 0; --n) {
    int C = 100;
    if (w >= 1) C = FEnhancedHands ? 100 - n * 70 / w : n * 100 / w;
    THandPass pass;
    pass.Colour = Scaled(R, G, B, C);
    pass.Side1 = {RoundEven(cx - n * std::sin((a - Pi) + HalfPi)), RoundEven(cy + n * std::cos((a + Pi) + HalfPi))};
    pass.Side2 = {RoundEven(cx + n * std::sin((a - Pi) + HalfPi)), RoundEven(cy - n * std::cos((a + Pi) + HalfPi))};
    shape.Passes.push_back(pass);
  }
  if (hand.Circle != 0) {
    int r = std::abs(hand.Circle * FSize / 100);
    if (r >= 1) {
      int x = RoundEven(cx + (T + r) * std::sin((-a - Pi) + Pi));
      int y = RoundEven(cy + (T + r) * std::cos((a + Pi) + Pi));
      shape.HasCircle = true;
      shape.CircleFilled = hand.Circle > 0;
      shape.CircleColour = RGB(R, G, B);
      shape.CircleBox = TRect{x - r, y - r, x - r + 2 * r + 1, y - r + 2 * r + 1};
    }
  }
  return shape;
}

void TTocsal::DrawHand(const THandDrawing& hand) {
  Guard([&] {
    THandShape shape = HandShape(hand);
    TCanvas& canvas = FBuffer->Canvas();
    canvas.Pen.Width = 1;
    canvas.Brush.Style = bsSolid;
    for (const THandPass& pass : shape.Passes) {
      canvas.Pen.Color = pass.Colour;
      canvas.Brush.Color = pass.Colour;
      canvas.Polygon({pass.Side1, shape.Tip, pass.Side2});
      canvas.Polygon({pass.Side1, shape.TailEnd, pass.Side2});
    }
    Include(handsArea_, handsAreaKnown_, AroundPoint(shape.Tip));
    Include(handsArea_, handsAreaKnown_, AroundPoint(shape.TailEnd));
    if (!shape.Passes.empty()) {
      Include(handsArea_, handsAreaKnown_, AroundPoint(shape.Passes.front().Side1));
      Include(handsArea_, handsAreaKnown_, AroundPoint(shape.Passes.front().Side2));
    }
    if (shape.HasCircle) {
      canvas.Pen.Color = shape.CircleColour;
      canvas.Brush.Color = shape.CircleColour;
      canvas.Brush.Style = shape.CircleFilled ? bsSolid : bsClear;
      const TRect& b = shape.CircleBox;
      canvas.Ellipse(b.Left, b.Top, b.Right, b.Bottom);
      canvas.Brush.Style = bsSolid;
      Include(handsArea_, handsAreaKnown_, TRect{b.Left - 1, b.Top - 1, b.Right + 1, b.Bottom + 1});
    }
  });
}

int TTocsal::CapRadius() const { return FSize * 2 / 100; }

void TTocsal::DrawCap(TColor colour) {
  Guard([&] {
    if (!FEnhancedHands) colour = General()->ScaleColor(colour, 70);
    const int r = CapRadius();
    const int cx = ScaledCentreX();
    const int cy = ScaledCentreY();
    TCanvas& canvas = FBuffer->Canvas();
    canvas.Brush.Style = bsSolid;
    for (int i = 0; i <= 1; ++i) {
      if (i == 1) colour = General()->ScaleColor(colour, 60);
      canvas.Pen.Color = colour;
      canvas.Brush.Color = colour;
      canvas.Ellipse(cx - r + i, cy - r + i, cx + r, cy + r);
    }
    Include(handsArea_, handsAreaKnown_, TRect{cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1});
  });
}

bool TTocsal::SecondsMoved() {
  return GuardValue(false, [&] {
    const double a = HandAngles().Second;
    const int d = IntMin(FBuffer->Width(), FBuffer->Height());
    const int L = 100 * d / 200;
    const int T = L * 20 / 100;
    const double cx = ScaledCentreX();
    const double cy = ScaledCentreY();
    std::array<int, 4> probe{RoundEven(cx + L * std::sin(-a - Pi)), RoundEven(cy + L * std::cos(a + Pi)),
                             RoundEven(cx + T * std::sin((-a - Pi) + Pi)), RoundEven(cy + T * std::cos((a + Pi) + Pi))};
    bool moved = probe != FSecondProbe;
    FSecondProbe = probe;
    return moved;
  });
}

int TTocsal::ScaledCentreX() const { return FCentreX * FSize / 100; }
int TTocsal::ScaledCentreY() const { return FCentreY * FSize / 100; }
