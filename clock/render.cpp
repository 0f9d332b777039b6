// Drawing the face and hands into FBuffer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "clock/intmath.h"
#include "clock/smoothdraw.h"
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

// The first box replaces the area, since joining it to an unset one would stretch the result to
// wherever that lay; known carries this from call to call.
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

namespace {

// The picture over the window's colour, its corner colour marked as the
// transparent one.
void MakeFace(TBitmap& face, int w, int h, const TBitmap* picture, TColor background) {
  face.Transparent = false;
  face.SetSize(w, h);
  face.Canvas().Brush.Color = background;
  face.Canvas().Brush.Style = bsSolid;
  face.Canvas().FillRect(TRect{0, 0, w, h});
  if (picture) {
    face.Canvas().Draw(0, 0, *picture);
    face.TransparentColor = face.Pixel(0, 0);
  }
}

}  // namespace

// Without a picture the face is a plain 300 by 300 square in the window's colour. The face is
// built first because MakeLargeFace compares the large picture with its size. scaledKnown_ has to
// be cleared because ScaledFace checks its kept copy by size alone and would go on showing the old
// face.
void TTocsal::SetFacePicture(TBitmap* picture, TBitmap* large) {
  BeginUpdate();
  Guard([&] {
    int w = picture ? IntMax(picture->Width(), 1) : 300;
    int h = picture ? IntMax(picture->Height(), 1) : 300;
    MakeFace(*FFace, w, h, picture, FWindow->Color());
    faceLarge_.SetSize(0, 0);
    // largeItemNext_ counts for this picture alone: it moves to largeItem_, which ScaledFace loads
    // when first needed, and is emptied so that the next face does not inherit it.
    largeItem_ = picture ? largeItemNext_ : std::string();
    largeItemNext_.clear();
    if (picture && large) MakeLargeFace(*large);
    scaledKnown_ = false;
    SetSize(FSize);
    FFace->Transparent = true;
    FRedraw = true;
  });
  EndUpdate();
}

int TTocsal::ScaledLength(int value) const { return int(value * FSize * ratio_ / 100); }

int TTocsal::DeviceSide(int units) const {
  return ratio_ == 1.0 ? units : IntMax(int(std::lround(units * ratio_)), 1);
}

// Maps the middle of the centre pixel, not its edge, onto the buffer: centre 150 of a 300-pixel
// face on 600 pixels gives 150.5 * 2 - 0.5 = 300.5.
double TTocsal::HubX() const { return (FCentreX + 0.5) * FBuffer->Width() / FFace->Width() - 0.5; }
double TTocsal::HubY() const { return (FCentreY + 0.5) * FBuffer->Height() / FFace->Height() - 0.5; }

// A large picture of any other size than twice the face's is not this
// dial's.
void TTocsal::MakeLargeFace(const TBitmap& large) {
  const int w = FFace->Width(), h = FFace->Height();
  if (large.Width() != 2 * w || large.Height() != 2 * h) return;
  MakeFace(faceLarge_, 2 * w, 2 * h, &large, FWindow->Color());
  faceLarge_.Transparent = true;
}

// The large picture is loaded on the first call that needs it, and its name is cleared even after
// a failed load, so a missing picture costs one try. The averaged result is kept until the size
// changes or SetFacePicture clears scaledKnown_.
const TBitmap& TTocsal::ScaledFace(int w, int h) {
  if (faceLarge_.Empty() && !largeItem_.empty()) {
    TBitmap large;
    if (LoadBoxPicture(largeItem_, large)) MakeLargeFace(large);
    largeItem_.clear();
  }
  if (!scaledKnown_ || scaledFace_.Width() != w || scaledFace_.Height() != h) {
    const TBitmap& source = faceLarge_.Empty() ? *FFace : faceLarge_;
    AreaAverage(scaledFace_, w, h, source, FWindow->Color());
    scaledKnown_ = true;
  }
  return scaledFace_;
}

// Builds the whole picture in layers: window colour, face, hour and minute hands, then seconds
// hand and cap. Copies taken after the face and after the lower hands let RenderHands later put
// back just what a moving hand covered. w and h come in unscaled and are turned into device pixels
// here.
void TTocsal::Render(int w, int h, bool paint) {
  Guard([&] {
    w = IntMax(w, 1);
    h = IntMax(h, 1);
    const double ratio = FWindow->PixelRatio();
    ratio_ = ratio > 0 ? ratio : 1.0;
    w = DeviceSide(w);
    h = DeviceSide(h);
    // Stays false until the end, so a render that breaks off cannot leave RenderHands working from
    // half-made copies.
    faceKept_ = false;
    // The pictures kept for the seconds' partial renders wait for the
    // ticks: the renders of the start only make what it shows first.
    const bool keep = !FStarting;
    // The window is shown this picture whole: what it showed before is no
    // measure for the next partial paint.
    shownKnown_ = false;
    FBuffer->SetSize(w, h);
    FBuffer->PixelRatio = ratio_;
    FCentreX = FFace->Width() / 2;
    FCentreY = FFace->Height() / 2;
    {
      TCanvas& canvas = FBuffer->Canvas();
      TCanvas::Batch batch(canvas);
      canvas.Brush.Color = FWindow->Color();
      canvas.Brush.Style = bsSolid;
      canvas.FillRect(TRect{0, 0, w, h});
      if (Classic() || (w == FFace->Width() && h == FFace->Height())) canvas.StretchDraw(TRect{0, 0, w, h}, *FFace);
      else canvas.Draw(0, 0, ScaledFace(w, h));
    }
    if (keep) keptFace_.Assign(*FBuffer);
    SetHandAngles();
    TCanvas::Batch batch(FBuffer->Canvas());
    DrawLowerHands();
    if (keep) keptLower_.Assign(*FBuffer);
    DrawUpperHands();
    faceKept_ = keep;
  });
  if (paint) Paint();
}

namespace {

void CopyArea(TBitmap& to, const TBitmap& from, const TRect& area) {
  // Clipped to the target alone, at three bytes to the pixel: both bitmaps must have the same
  // size, which RenderHands checks before it copies.
  const int left = IntMax(area.Left, 0);
  const int right = IntMin(area.Right, to.Width());
  if (right <= left) return;
  for (int y = IntMax(area.Top, 0); y < IntMin(area.Bottom, to.Height()); ++y)
    std::memcpy(to.ScanLine(y) + 3 * left, from.ScanLine(y) + 3 * left, std::size_t(3 * (right - left)));
}

// Compares the rounded points that reach the pixels, so a hand that turned too little to change
// them counts as unmoved.
bool SameShape(const THandShape& a, const THandShape& b) {
  if (!(a.Tip == b.Tip) || !(a.TailEnd == b.TailEnd) || a.Passes.size() != b.Passes.size() ||
      a.HasCircle != b.HasCircle || a.CircleFilled != b.CircleFilled || a.CircleColour != b.CircleColour ||
      a.CircleBox.Left != b.CircleBox.Left || a.CircleBox.Top != b.CircleBox.Top ||
      a.CircleBox.Right != b.CircleBox.Right || a.CircleBox.Bottom != b.CircleBox.Bottom)
    return false;
  for (std::size_t i = 0; i < a.Passes.size(); ++i)
    if (a.Passes[i].Colour != b.Passes[i].Colour || !(a.Passes[i].Side1 == b.Passes[i].Side1) ||
        !(a.Passes[i].Side2 == b.Passes[i].Side2))
      return false;
  return true;
}

}  // namespace

// Redraws just the hands, and returns false without drawing when the kept copies do not fit the
// size or pixel ratio or no hands are defined; the picture then needs a full Render.
bool TTocsal::RenderHands(int w, int h) {
  return GuardValue(false, [&] {
    if (FWindow->PixelRatio() != ratio_) return false;
    w = DeviceSide(w);
    h = DeviceSide(h);
    if (!faceKept_ || !FHands.Defined || w != FBuffer->Width() || h != FBuffer->Height() ||
        keptFace_.Width() != w || keptFace_.Height() != h || keptLower_.Width() != w || keptLower_.Height() != h)
      return false;
    SetHandAngles();
    std::array<THandShape, 2> lower{HandShape(Drawing(0)), HandShape(Drawing(1))};
    TCanvas::Batch batch(FBuffer->Canvas());
    // Soft edges show every fraction of a pixel the hands turn by.
    const bool turned = FSmooth && (FHands.Hands[0].Angle != lowerAngles_[0] || FHands.Hands[1].Angle != lowerAngles_[1]);
    if (!turned && SameShape(lower[0], lowerShapes_[0]) && SameShape(lower[1], lowerShapes_[1])) {
      // Most seconds only the seconds hand moves: the hour and minute hands
      // come back with the face from the picture kept under the seconds
      // hand.
      const TRect before = upperArea_;
      CopyArea(*FBuffer, keptLower_, upperArea_);
      DrawUpperHands();
      // Covers the old and the new place of the seconds hand, since both differ from what was
      // shown.
      changedArea_ = UnionRect(before, upperArea_);
    } else {
      // Both areas are saved first, because drawing the hands overwrites them.
      const TRect before = lowerArea_;
      const TRect all = handsArea_;
      CopyArea(*FBuffer, keptFace_, handsArea_);
      DrawLowerHands();
      // Has to come between the two draws: the copy must hold the new hour and minute hands but
      // not yet the seconds hand. The old area is included so that their former place is cleared
      // from the copy as well.
      CopyArea(keptLower_, *FBuffer, UnionRect(before, lowerArea_));
      DrawUpperHands();
      changedArea_ = UnionRect(all, handsArea_);
    }
    return true;
  });
}

THandDrawing TTocsal::Drawing(int index) const {
  const TClockHand& hand = FHands.Hands[index];
  // The half width is capped at 10 pixels, times the ratio. HalfWidth is cut to whole pixels while
  // exact keeps the fraction: width 3 at size 90 and ratio 1 gives 2 and 2.7.
  const double exact = std::min(hand.Width * FSize * ratio_ / 100, 10 * ratio_);
  return THandDrawing{hand.Colour, hand.Length, hand.Tail, Clamp(ScaledLength(hand.Width), 0, int(10 * ratio_)),
                      hand.Circle, hand.Angle, index < 2, exact};
}

void TTocsal::SetHandAngles() {
  THandAngles angles = HandAngles();
  FHands.Hands[0].Angle = angles.Hour;
  FHands.Hands[1].Angle = angles.Minute;
  FHands.Hands[2].Angle = angles.Second;
}

// The hour and minute hands, which move seldom.
void TTocsal::DrawLowerHands() {
  handsAreaKnown_ = false;
  if (!FHands.Defined) return;
  for (int i = 0; i < 2; ++i) {
    lowerShapes_[std::size_t(i)] = HandShape(Drawing(i));
    lowerAngles_[std::size_t(i)] = FHands.Hands[i].Angle;
    DrawHand(Drawing(i));
  }
  lowerArea_ = handsArea_;
}

// The seconds hand and the cap over all hands.
void TTocsal::DrawUpperHands() {
  if (!FHands.Defined) {
    handsAreaKnown_ = false;
    return;
  }
  // Forgetting the area first makes upperArea_ hold just the seconds hand and cap. The union with
  // lowerArea_ then covers all hands, so DrawLowerHands must have run before.
  handsAreaKnown_ = false;
  DrawHand(Drawing(2));
  DrawCap(FHands.CapColour);
  upperArea_ = handsArea_;
  handsArea_ = UnionRect(lowerArea_, upperArea_);
}

THandAngles TTocsal::HandAngles() const {
  int unused = 0;
  // With chime false ComputeTime changes no member, which is what the cast relies on.
  return const_cast<TTocsal*>(this)->ComputeTime(false, unused);
}

THandShape TTocsal::HandShape(const THandDrawing& hand) const {
  THandShape shape;
  int R = GetRValue(hand.Colour);
  int G = GetGValue(hand.Colour);
  int B = GetBValue(hand.Colour);
  const int d = IntMin(FBuffer->Width(), FBuffer->Height());
  // Length is a percentage of half the shorter side: 80 on a 300-pixel buffer gives 120. The tail
  // is a percentage of that length, so 20 gives 24.
  const int L = hand.Length * d / 200;
  const int T = Clamp(hand.Tail, 1, 100) * L / 100;
  const double cx = ScaledCentreX();
  const double cy = ScaledCentreY();
  const double a = hand.Angle;
  // Angle 0 points up and grows clockwise: sin(-a - Pi) is close to sin a and cos(a + Pi) to -cos
  // a, with y counted downwards.
  shape.Tip = {RoundEven(cx + L * std::sin(-a - Pi)), RoundEven(cy + L * std::cos(a + Pi))};
  shape.TailEnd = {RoundEven(cx + T * std::sin((-a - Pi) + Pi)), RoundEven(cy + T * std::cos((a + Pi) + Pi))};
  if (hand.DarkWhenThin && hand.HalfWidth == 0) R = G = B = 0;
  const int w = hand.HalfWidth;
  for (int n = w; n >= 0; --n) {
    int C = 100;
    // Shades from the edge to the centre line, widest pass first so that the narrower ones lie on
    // top. With w = 4 the enhanced hand runs from 30 percent at the edge to 100 in the middle, the
    // other from 100 down to 0. A hand of half width 0 keeps one pass in full colour.
    if (w >= 1) C = FEnhancedHands ? 100 - n * 70 / w : n * 100 / w;
    THandPass pass;
    pass.Colour = Scaled(R, G, B, C);
    pass.Side1 = {RoundEven(cx - n * std::sin((a - Pi) + HalfPi)), RoundEven(cy + n * std::cos((a + Pi) + HalfPi))};
    pass.Side2 = {RoundEven(cx + n * std::sin((a - Pi) + HalfPi)), RoundEven(cy - n * std::cos((a + Pi) + HalfPi))};
    shape.Passes.push_back(pass);
  }
  if (hand.Circle != 0) {
    int r = ScaledLength(std::abs(hand.Circle));
    if (r >= 1) {
      // The circle's centre lies its own radius beyond the tail's end, so the two touch.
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
    if (FSmooth) {
      DrawSmoothHand(hand);
      return;
    }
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

int TTocsal::CapRadius() const { return ScaledLength(2); }

void TTocsal::DrawCap(TColor colour) {
  Guard([&] {
    if (!FEnhancedHands) colour = General()->ScaleColor(colour, 70);
    if (FSmooth) {
      DrawSmoothCap(colour);
      return;
    }
    const int r = CapRadius();
    const int cx = ScaledCentreX();
    const int cy = ScaledCentreY();
    TCanvas& canvas = FBuffer->Canvas();
    canvas.Brush.Style = bsSolid;
    // The second disc starts one pixel further right and down but ends at the same edge, so a rim
    // of the first colour stays at the upper left.
    for (int i = 0; i <= 1; ++i) {
      if (i == 1) colour = General()->ScaleColor(colour, 60);
      canvas.Pen.Color = colour;
      canvas.Brush.Color = colour;
      canvas.Ellipse(cx - r + i, cy - r + i, cx + r, cy + r);
    }
    Include(handsArea_, handsAreaKnown_, TRect{cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1});
  });
}

// Tests a model seconds hand, full radius with a 20 percent tail, by its rounded end points. Each
// call stores the new points, so a movement is reported once and a second caller would miss it.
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

int TTocsal::ScaledCentreX() const { return Classic() ? FCentreX * FSize / 100 : RoundEven(HubX()); }
int TTocsal::ScaledCentreY() const { return Classic() ? FCentreY * FSize / 100 : RoundEven(HubY()); }

void TTocsal::IncludeBox(const TRect& box) {
  ::Include(handsArea_, handsAreaKnown_, TRect{box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1});
}

// The hand's own geometry in continuous coordinates: the passes narrow
// from its half width to its centre line as the whole-pixel hand's do,
// each pass a four-cornered shape from the tail's end to the tip.
void TTocsal::DrawSmoothHand(const THandDrawing& hand) {
  int R = GetRValue(hand.Colour);
  int G = GetGValue(hand.Colour);
  int B = GetBValue(hand.Colour);
  const double d = IntMin(FBuffer->Width(), FBuffer->Height());
  const double L = hand.Length * d / 200;
  const double T = Clamp(hand.Tail, 1, 100) * L / 100;
  const double cx = HubX() + 0.5;
  const double cy = HubY() + 0.5;
  const double a = hand.Angle;
  const TSpot tip{cx + L * std::sin(-a - Pi), cy + L * std::cos(a + Pi)};
  const TSpot tail{cx + T * std::sin(-a), cy + T * std::cos(a + 2 * Pi)};
  const double w = hand.ExactHalfWidth;
  // A line thinner than a pixel keeps its colour: its soft edge shows it.
  std::vector<double> passes;
  if (w < 1) {
    passes.push_back(w);
  } else {
    // A half width of 2.7 gives passes of 2.7, 1.7, 0.7 and 0, so the centre line is drawn
    // whatever the fraction.
    for (double n = w; n >= 0; n -= 1) passes.push_back(n);
    if (passes.back() > 0) passes.push_back(0);
  }
  for (double n : passes) {
    int C = 100;
    if (w >= 1) C = FEnhancedHands ? int(100 - n * 70 / w) : int(n * 100 / w);
    // At least half a pixel to each side, so the centre pass and thin hands keep a body one pixel
    // wide.
    const double half = n < 0.5 ? 0.5 : n;
    const TSpot side1{cx - half * std::sin((a - Pi) + HalfPi), cy + half * std::cos((a + Pi) + HalfPi)};
    const TSpot side2{cx + half * std::sin((a - Pi) + HalfPi), cy - half * std::cos((a + Pi) + HalfPi)};
    IncludeBox(FillConvex(*FBuffer, {side1, tip, side2, tail}, Scaled(R, G, B, C)));
  }
  if (hand.Circle != 0) {
    const double r = std::abs(hand.Circle) * FSize * ratio_ / 100;
    if (r >= 0.5) {
      const TSpot centre{cx + (T + r) * std::sin(-a), cy + (T + r) * std::cos(a + 2 * Pi)};
      const double ring = hand.Circle > 0 ? 0 : ratio_;
      // The added 0.5 gives the diameter 2r + 1 of the whole-pixel circle. A ring gets the
      // thickness of one pixel times the ratio, a disc passes 0.
      IncludeBox(FillEllipse(*FBuffer, centre, r + 0.5, r + 0.5, ring, RGB(R, G, B)));
    }
  }
}

void TTocsal::DrawSmoothCap(TColor colour) {
  const double r = FSize * 2 * ratio_ / 100;
  const TSpot hub{HubX() + 0.5, HubY() + 0.5};
  IncludeBox(FillEllipse(*FBuffer, hub, r, r, 0, colour));
  // The inner disc moves right and down by the same step its radius loses, which leaves the rim at
  // the upper left as on the whole-pixel cap.
  const double step = ratio_ / 2;
  IncludeBox(FillEllipse(*FBuffer, TSpot{hub.x + step, hub.y + step}, r - step, r - step, 0,
                      General()->ScaleColor(colour, 60)));
}
