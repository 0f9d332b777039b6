// The clock window: size, shape, keeping on the screen, dragging, on top.
#include "clockfixture.h"
#include "clock/intmath.h"
#include "platform/winconst.h"

struct SizeRow {
  const char* name;
  int faceW, faceH, percent;
  int wantPercent, wantW, wantH;
};

TEST_F(ClockTest, SizeFollowsFaceAndPercent) {
  const SizeRow rows[] = {
      {"234 face at 20 %", 234, 234, 20, 20, 46, 46},
      {"50 face at 20 % is raised to 16", 50, 50, 20, 20, 16, 16},
      {"10 % is raised to 20 %", 234, 234, 10, 20, 46, 46},
      {"150 % is limited to 100 %", 234, 234, 150, 100, 234, 234},
      {"non-square face", 235, 231, 50, 50, 117, 115},
  };
  for (const SizeRow& row : rows) {
    SCOPED_TRACE(row.name);
    UseFace(row.faceW, row.faceH);
    clock->SetSize(row.percent);
    EXPECT_EQ(clock->FSize, row.wantPercent);
    EXPECT_EQ(clock->FWindow->ClientWidth(), row.wantW);
    EXPECT_EQ(clock->FWindow->ClientHeight(), row.wantH);
    EXPECT_EQ(Probe(clock).FBuffer->Width(), row.wantW);
    EXPECT_EQ(Probe(clock).FBuffer->Height(), row.wantH);
  }
}

TEST_F(ClockTest, FaceWithoutPictureIsWhite300Square) {
  clock->SetFacePicture(nullptr);
  EXPECT_EQ(Probe(clock).FFace->Width(), 300);
  EXPECT_EQ(Probe(clock).FFace->Height(), 300);
  EXPECT_EQ(Probe(clock).FFace->Pixel(0, 0), clWhite);
  TBitmap empty;
  clock->SetFacePicture(&empty);
  EXPECT_EQ(Probe(clock).FFace->Width(), 1);
  EXPECT_EQ(Probe(clock).FFace->Height(), 1);
}

TEST_F(ClockTest, WindowMaskIsEllipseInscribedInOneToSizeLessOne) {
  clock->SetFacePicture(nullptr);
  TForm* w = clock->FWindow;
  ASSERT_EQ(w->ClientWidth(), 300);
  const TRegion& region = w->WindowRgn();
  EXPECT_TRUE(region.Ellipse);
  EXPECT_EQ(region.Box, (TRect{1, 1, 299, 299}));
  struct Probe {
    int x, y;
    bool inside;
  } probes[] = {{150, 150, true}, {2, 150, true},   {0, 150, false}, {150, 2, true},  {150, 0, false},
                {297, 150, true}, {299, 150, false}, {150, 299, false}, {20, 20, false}, {50, 50, true},
                {280, 280, false}};
  for (const Probe& p : probes) EXPECT_EQ(w->ShapeContains(p.x, p.y), p.inside) << p.x << "," << p.y;
}

TEST_F(ClockTest, ClampToScreenKeeps40Pixels) {
  clock->SetFacePicture(nullptr);
  const int sw = ScreenWidth();
  const int sh = ScreenHeight();
  const int cw = clock->FWindow->ClientWidth();
  const int ch = clock->FWindow->ClientHeight();
  struct Row {
    const char* name;
    int left, top, wantLeft, wantTop;
  } rows[] = {
      {"inside stays", 10, 20, 10, 20},
      {"far left", -5000, 10, 40 - cw, 10},
      {"far right", 5000, 10, sw - 40, 10},
      {"far up", 10, -5000, 10, 40 - ch},
      {"far down", 10, 5000, 10, sh - 40},
      {"left edge exactly", 40 - cw, 0, 40 - cw, 0},
      {"one past the left edge", 39 - cw, 0, 40 - cw, 0},
      {"right edge exactly", sw - 40, 0, sw - 40, 0},
      {"one past the right edge", sw - 39, 0, sw - 40, 0},
      {"both directions at once", -5000, 5000, 40 - cw, sh - 40},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int left = row.left, top = row.top;
    clock->ClampToScreen(left, top);
    EXPECT_EQ(left, row.wantLeft);
    EXPECT_EQ(top, row.wantTop);
  }
}

TEST_F(ClockTest, DraggingWithAnyButtonWhenAllowed) {
  clock->SetFacePicture(nullptr);
  for (TMouseButton button : {TMouseButton::mbLeft, TMouseButton::mbRight}) {
    clock->FWindow->SetBounds(100, 100, 300, 300);
    clock->WindowMouseDown(button, 0, 10, 10);
    clock->WindowMouseMove(0, 30, 25);
    EXPECT_EQ(clock->FWindow->Left(), 120);
    EXPECT_EQ(clock->FWindow->Top(), 115);
    clock->WindowMouseUp(button, 0, 30, 25);
    clock->WindowMouseMove(0, 80, 80);
    EXPECT_EQ(clock->FWindow->Left(), 120) << "a released button ends the drag";
  }
  EXPECT_EQ(clock->FWindow->Cursor(), crHandPoint);
}

TEST_F(ClockTest, DraggingFarAwayStopsWith40PixelsOnScreen) {
  clock->SetFacePicture(nullptr);
  clock->FWindow->SetBounds(100, 100, 300, 300);
  clock->WindowMouseDown(TMouseButton::mbLeft, 0, 10, 10);
  clock->WindowMouseMove(0, -9000, 9000);
  EXPECT_EQ(clock->FWindow->Left(), 40 - 300);
  EXPECT_EQ(clock->FWindow->Top(), ScreenHeight() - 40);
}

TEST_F(ClockTest, LockedClockDoesNotMove) {
  clock->SetFacePicture(nullptr);
  clock->SetAllowDrag(false);
  EXPECT_EQ(clock->FWindow->Cursor(), crDefault);
  clock->FWindow->SetBounds(100, 100, 300, 300);
  clock->WindowMouseDown(TMouseButton::mbLeft, 0, 10, 10);
  clock->WindowMouseMove(0, 60, 60);
  EXPECT_EQ(clock->FWindow->Left(), 100);
  EXPECT_FALSE(Probe(clock).FDragging);
}

TEST_F(ClockTest, SetOnTopKeepsVisibilityAndShape) {
  clock->SetFacePicture(nullptr);
  clock->SetOnTop(true);
  EXPECT_TRUE(clock->IsOnTop());
  EXPECT_FALSE(clock->FWindow->Visible()) << "a hidden clock stays hidden";
  clock->FWindow->Show();
  clock->SetOnTop(false);
  EXPECT_FALSE(clock->IsOnTop());
  EXPECT_TRUE(clock->FWindow->Visible());
  clock->SetOnTop(true);
  EXPECT_TRUE(clock->FWindow->Visible());
  EXPECT_EQ(clock->FWindow->ClientWidth(), 300);
  EXPECT_TRUE(clock->FWindow->WindowRgn().Ellipse);
}

TEST_F(ClockTest, CentreOnScreenTruncates) {
  clock->SetFacePicture(nullptr);
  clock->CentreOnScreen();
  EXPECT_EQ(clock->FWindow->Left(), (ScreenWidth() - 300) / 2);
  EXPECT_EQ(clock->FWindow->Top(), (ScreenHeight() - 300) / 2);
}

TEST(IntMath, ClampTestsTheLowBoundFirst) {
  EXPECT_EQ(Clamp(5, 10, 0), 10);
  EXPECT_EQ(Clamp(20, 10, 0), 0);
  EXPECT_EQ(Clamp(5, 0, 10), 5);
  EXPECT_EQ(IntMax(3, 4), 4);
  EXPECT_EQ(IntMin(3, 4), 3);
}
