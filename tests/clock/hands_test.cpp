// Hand geometry, shading and the cap.
#include <cmath>
#include <cstring>

#include "clock/fasttimer.h"
#include "clockfixture.h"
#include "resources/carrier.h"

namespace {

// Checks the way from the hand table to shapes and pixels. HourOf and the tests build a
// THandDrawing from FHands.Hands, where 0 is the hour, 1 the minute and 2 the second hand, with
// the width scaled by the clock's size; HandShape turns it into points, coloured passes and a
// ring. Other tests render and examine FBuffer. Face, hand style and size are set before a shape
// is asked for, because its measures depend on them. The last test compares two clocks, one
// redrawing in part and one as a whole.
THandDrawing HourOf(TTocsal* clock) {
  const TClockHand& h = Probe(clock).FHands.Hands[0];
  return THandDrawing{h.Colour, h.Length, h.Tail, std::clamp(h.Width * clock->FSize / 100, 0, 10), h.Circle, 0, true};
}

}  // namespace

TEST_F(ClockTest, TipAndTailAtTwelveAndThree) {
  clock->SetFacePicture(nullptr);  // 300 by 300: centre 150, d 300
  THandDrawing hand{clBlack, 80, 30, 0, 0, 0, true};
  THandShape twelve = clock->HandShape(hand);
  EXPECT_EQ(twelve.Tip, (TPoint{150, 30}));     // L = 80 * 300 / 200 = 120
  EXPECT_EQ(twelve.TailEnd, (TPoint{150, 186}));  // T = 30 * 120 / 100 = 36
  // A quarter turn, half of the clock's pi of 3.142. Its cosine is about -0.0002, which over 120
  // pixels is some 0.02 of a pixel, so the hand is expected to lie level at y 150. The tip is then
  // at 150 + 120 and the tail at 150 - 36.
  hand.Angle = 1.571;
  THandShape three = clock->HandShape(hand);
  EXPECT_EQ(three.Tip, (TPoint{270, 150}));
  EXPECT_EQ(three.TailEnd, (TPoint{114, 150}));
}

TEST_F(ClockTest, WideHandPassesStepTheirBrightness) {
  clock->SetFacePicture(nullptr);
  clock->ApplyHandStyle("Antique");
  THandDrawing hour = HourOf(clock);
  ASSERT_EQ(hour.HalfWidth, 6);
  // The enhanced flag swaps the direction of the shading: either the full colour lies at the edge
  // and fades to a black spine, or the edge starts at about three tenths of it (195 becomes 58)
  // and brightens to the full colour.
  struct Row {
    const char* name;
    bool enhanced;
    TColor edge, spine;
  } rows[] = {
      {"dark spine", false, RGB(195, 188, 74), RGB(0, 0, 0)},
      {"bright spine", true, RGB(58, 56, 22), RGB(195, 188, 74)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    clock->FEnhancedHands = row.enhanced;
    THandShape shape = clock->HandShape(hour);
    // A half width of 6 gives one pass for each step from 6 down to 0, seven in all; the first is
    // the edge.
    ASSERT_EQ(shape.Passes.size(), 7u);
    EXPECT_EQ(shape.Passes.front().Colour, row.edge);
    EXPECT_EQ(shape.Passes.back().Colour, row.spine);
    EXPECT_EQ(shape.Passes.back().Side1, shape.Passes.back().Side2) << "the last pass is the spine line";
  }
}

TEST_F(ClockTest, ThinHandsAreBlackOrTheirOwnColour) {
  clock->SetFacePicture(nullptr);
  clock->ApplyHandStyle("Antique");
  clock->SetSize(20);
  const TClockHand& minute = Probe(clock).FHands.Hands[1];
  // The whole-number division is what makes the hand thin: a width of 4 at size 20 gives 4 * 20 /
  // 100 = 0, and a half width of 0 leaves a single pass.
  THandDrawing drawing{minute.Colour, minute.Length, minute.Tail, std::clamp(minute.Width * 20 / 100, 0, 10), 0, 0, true};
  ASSERT_EQ(drawing.HalfWidth, 0);
  THandShape shape = clock->HandShape(drawing);
  ASSERT_EQ(shape.Passes.size(), 1u);
  EXPECT_EQ(shape.Passes[0].Colour, clBlack);
  const TClockHand& second = Probe(clock).FHands.Hands[2];
  // Just as thin, but with the last field false, as for the second hand; its one pass keeps a
  // colour instead of turning black.
  THandShape secondShape = clock->HandShape({second.Colour, second.Length, second.Tail, 0, 0, 0, false});
  EXPECT_EQ(secondShape.Passes[0].Colour, RGB(46, 41, 10));
}

// With soft edges a hand thinner than a pixel keeps its own colour, its
// edge blended with the face, instead of the dark line.
TEST_F(ClockTest, SmoothThinHandsKeepTheirColour) {
  struct Row {
    const char* name;
    bool smooth;
    bool ownColour;
  } rows[] = {{"hard", false, false}, {"smooth", true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    clock->SetFacePicture(nullptr);
    clock->ApplyHandStyle("Antique");
    // Set after ApplyHandStyle, which fills the table and would overwrite it.
    Probe(clock).FHands.Hands[0].Width = 4;  // the hour hand as thin as the minute hand
    clock->SetSmooth(row.smooth);
    clock->SetSize(20);
    clock->Redraw();
    const TBitmap& buffer = *Probe(clock).FBuffer;
    int yellow = 0, blended = 0;
    for (int y = 0; y < buffer.Height(); ++y)
      for (int x = 0; x < buffer.Width(); ++x) {
        const TColor c = buffer.Pixel(x, y);
        // The hand's full colour, 195, 188, 74, passes both limits; the white face fails on blue
        // and the black line on red.
        yellow += GetRValue(c) > 150 && GetBValue(c) < 140;
        // Picks mixtures of hand and face: halfway between 195, 188, 74 and white lies a red of
        // 225 and a blue of about 164. The upper limits keep pure white out.
        blended += GetRValue(c) > 200 && GetRValue(c) < 250 && GetBValue(c) > 140 && GetBValue(c) < 250;
      }
    EXPECT_EQ(yellow > 0, row.ownColour);
    EXPECT_EQ(blended > 0, row.smooth) << "soft edges between the hand and the white face";
  }
}

TEST_F(ClockTest, SecondHandRingsByDialAndSize) {
  clock->SetFacePicture(nullptr);
  // The radius shrinks with the size and loses its fraction: 5 * 20 / 100 is 1, but 3 * 20 / 100
  // is 0, and then there is no ring.
  struct Row {
    const char* dial;
    int size;
    bool ring;
    int radius;
  } rows[] = {{"ANTIQUE", 100, true, 5}, {"ANTIQUE", 20, true, 1}, {"GEM", 100, true, 3}, {"GEM", 20, false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.dial) + " at " + std::to_string(row.size));
    clock->ApplyHandStyle(row.dial);
    clock->SetSize(row.size);
    const TClockHand& s = Probe(clock).FHands.Hands[2];
    THandShape shape = clock->HandShape({s.Colour, s.Length, s.Tail, 0, s.Circle, 0, false});
    EXPECT_EQ(shape.HasCircle, row.ring);
    if (!row.ring) continue;
    EXPECT_FALSE(shape.CircleFilled);
    // The box counts the centre pixel as well: radius 5 spans 11 pixels.
    EXPECT_EQ(shape.CircleBox.Width(), 2 * row.radius + 1);
    // The ring's centre lies on the tail line at T + r below the centre.
    int cy = clock->ScaledCentreY();
    int d = std::min(Probe(clock).FBuffer->Width(), Probe(clock).FBuffer->Height());
    // Each division drops its fraction, and T is taken from the already rounded L; merging the two
    // could end a pixel off.
    int L = s.Length * d / 200;
    int T = s.Tail * L / 100;
    EXPECT_EQ(shape.CircleBox.Top + row.radius, cy + T + row.radius);
  }
}

TEST_F(ClockTest, CapRadiusBySize) {
  clock->SetFacePicture(nullptr);
  // The rows sit on both sides of each step and fit size / 50 without its fraction: 99 still gives
  // 1 and 49 gives 0.
  struct Row {
    int size, radius;
  } rows[] = {{100, 2}, {99, 1}, {50, 1}, {49, 0}, {20, 0}};
  for (const Row& row : rows) {
    clock->SetSize(row.size);
    EXPECT_EQ(clock->CapRadius(), row.radius) << row.size;
  }
}

TEST_F(ClockTest, RenderDrawsHandsOverTheTransparentFace) {
  // A red-cornered face: red pixels vanish, the hands are drawn on top.
  TBitmap face(100, 100);
  face.Canvas().Brush.Color = clRed;
  face.Canvas().FillRect(TRect{0, 0, 100, 100});
  face.Canvas().Brush.Color = RGB(10, 20, 30);
  face.Canvas().Ellipse(0, 0, 100, 100);
  clock->SetFacePicture(&face);
  clock->ApplyHandStyle("GEM");
  // At noon all three hands lie on one vertical line above the centre, so a single pixel there
  // tells which was drawn last.
  SetTime(12, 0, 0);
  clock->Render(100, 100, false);
  EXPECT_EQ(Probe(clock).FBuffer->Pixel(0, 0), clWhite) << "the corner colour is transparent";
  // Below the centre and beyond the tails, so the face itself has to show here.
  EXPECT_EQ(Probe(clock).FBuffer->Pixel(50, 75), RGB(10, 20, 30));
  EXPECT_EQ(Probe(clock).FBuffer->Pixel(50, 20), clBlack) << "the second hand points up";
  int handPixels = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) handPixels += Probe(clock).FBuffer->Pixel(x, y) == RGB(172, 26, 19);
  EXPECT_GT(handPixels, 10) << "the hands' edges carry their full colour";
}

TEST_F(ClockTest, FirstSecondsProbeReportsAMove) {
  clock->SetFacePicture(nullptr);
  // Clears the remembered position. SecondsMoved compares with it and stores the new one, so the
  // first call reports a move, a repeat within the same second does not, and the next second does
  // again.
  Probe(clock).FSecondProbe = {0, 0, 0, 0};
  SetTime(10, 8, 37);
  EXPECT_TRUE(clock->SecondsMoved());
  EXPECT_FALSE(clock->SecondsMoved());
  SetTime(10, 8, 38);
  EXPECT_TRUE(clock->SecondsMoved());
}

TEST_F(ClockTest, HandAnglesUseTheClocksPi) {
  SetTime(15, 30, 45);
  THandAngles a = clock->HandAngles();
  // Only the minutes push the hour hand on; the 45 seconds do not enter. 15:30 gives 3.5 / 12 of a
  // turn, about 1.833.
  EXPECT_DOUBLE_EQ(a.Hour, (3 + 30.0 / 60) / 12 * 2 * 3.142);
  EXPECT_DOUBLE_EQ(a.Minute, (30 + 45.0 / 60) / 60 * 2 * 3.142);
  EXPECT_DOUBLE_EQ(a.Second, 45.0 / 60 * 2 * 3.142);
  SetTime(0, 0, 0);
  // A full turn rather than 0: the same direction, but another number for code that compares
  // angles.
  EXPECT_DOUBLE_EQ(clock->HandAngles().Hour, 2 * 3.142) << "midnight is 12";
}

// A clock that only ticks redraws the seconds' moves from its kept face; a
// second clock renders whole at each of those moments. Over simulated
// minutes, every dial, both shadings and three sizes, the pictures must be
// the same bytes.
TEST(KeptFace, PartialRedrawsEqualWholeRendersByteForByte) {
  UsePrivateHome();
  TBitmap carrier;
  ASSERT_TRUE(LoadCarrierBitmap(carrier));
  int hour = 10, minute = 58, second = 50;
  // Both clocks read these variables by reference, so one change moves them together. The source
  // must be cleared before the variables go out of scope.
  SetLocalTimeSource([&] { return TLocalTime{2026, 12, 18, hour, minute, second, 2}; });
  TTocsal* ticking = new TTocsal(nullptr, &carrier);
  TTocsal* whole = new TTocsal(nullptr, &carrier);
  Probe(ticking).FTimer->SetEnabled(false);
  Probe(whole).FTimer->SetEnabled(false);
  // The simulated time crosses full hours, which would otherwise set off chimes.
  ticking->FMute = whole->FMute = true;
  ticking->FStarting = false;
  struct Row {
    const char* dial;
    bool enhanced;
    int size;
  } rows[] = {{"Antique", false, 100}, {"Gem", true, 100}, {"Roman", false, 57}, {"Traditional", true, 20},
              {"Gem", false, 33}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.dial) + " at " + std::to_string(row.size) + (row.enhanced ? ", bright spine" : ""));
    for (TTocsal* clock : {ticking, whole}) {
      clock->SetDial(row.dial);
      clock->SetEnhancedHands(row.enhanced);
      clock->SetSize(row.size);
    }
    ticking->TimerTick();  // the whole redraw a change asks for
    // With a redraw still pending, the next tick would draw everything, and the comparison would
    // no longer test the partial path.
    ASSERT_FALSE(Probe(ticking).FRedraw);
    // 200 steps from 10:58:50, a second each and now and then a jump of
    // minutes (the system's time set): across the hour, every hand moves.
    for (int step = 0; step < 200; ++step) {
      // Every 37th step jumps by 433 seconds. In the first row that leads from 10:59:26 to
      // 11:06:39.
      const int by = step % 37 == 36 ? 7 * 60 + 13 : 1;
      const int total = (hour * 60 + minute) * 60 + second + by;
      hour = total / 3600 % 24, minute = total / 60 % 60, second = total % 60;
      ticking->TimerTick();
      // Rendered at the size of the ticking clock's buffer, so that rows can be compared one to
      // one.
      whole->Render(Probe(ticking).FBuffer->Width(), Probe(ticking).FBuffer->Height(), false);
      const TBitmap& a = *Probe(ticking).FBuffer;
      const TBitmap& b = *Probe(whole).FBuffer;
      ASSERT_EQ(a.Width(), b.Width());
      ASSERT_EQ(a.Height(), b.Height());
      int differing = 0;
      // Counts rows rather than pixels; a single different byte marks its row.
      for (int y = 0; y < a.Height(); ++y) differing += std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.RowBytes())) != 0;
      ASSERT_EQ(differing, 0) << "rows differ at " << hour << ":" << minute << ":" << second;
    }
  }
  ticking->Release();
  whole->Release();
  SetLocalTimeSource({});
}
