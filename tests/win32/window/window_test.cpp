// The forms' system windows under the shared display: what a screenshot
// does not show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/form.h"
#include "platform/screencursor.h"
#include "platform/winconst.h"
#include "platform/win32/native.h"
#include "platform/win32/system/nativewindow.h"
#include "tests/win32/window/nativeprobe.h"

namespace probe {
bool operator==(const Box& a, const Box& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "{" << b.Left << "," << b.Top << "," << b.Right << "," << b.Bottom << "}";
}
}  // namespace probe

namespace {

// The system's round rectangle may leave out its last row and column.
::testing::AssertionResult RoundRegionOf(const probe::Box& region, const probe::Box& box) {
  if (region.Left == box.Left && region.Top == box.Top && region.Right >= box.Right - 1 && region.Right <= box.Right &&
      region.Bottom >= box.Bottom - 1 && region.Bottom <= box.Bottom)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the region " << region << " for the box " << box;
}

class Win32Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application()->Initialize(); }
};

TEST_F(Win32Window, StayOnTopMakesANewWindowWithTheBoundsRegionAndVisibilityOfTheOld) {
  TForm form;
  form.SetBorderless(true);
  form.SetBounds(120, 90, 200, 160);
  form.SetWindowRgn(CreateRoundRectRgn(1, 1, 199, 159, 200, 160), true);
  form.Show();
  void* before = win32::NativeWindowOf(&form);
  ASSERT_TRUE(probe::Exists(before));
  EXPECT_EQ(probe::Owner(before), win32::NativeApplicationWindow()) << "the application window owns the forms";
  EXPECT_FALSE(probe::TopMost(before));

  form.SetFormStyle(fsStayOnTop);
  void* after = win32::NativeWindowOf(&form);
  EXPECT_NE(after, before);
  EXPECT_FALSE(probe::Exists(before)) << "the old window is gone";
  EXPECT_TRUE(probe::TopMost(after));
  EXPECT_TRUE(probe::Visible(after));
  EXPECT_EQ(probe::Outer(after), (probe::Box{120, 90, 320, 250}));
  probe::Box region{};
  ASSERT_TRUE(probe::RegionBox(after, region)) << "the new window has the region too";
  EXPECT_TRUE(RoundRegionOf(region, probe::Box{1, 1, 199, 159}));
  struct {
    int x, y;
    bool inside;
  } points[] = {{100, 80, true}, {2, 80, true}, {0, 80, false}, {3, 3, false}, {196, 156, false}, {100, 157, true}};
  for (const auto& p : points) {
    EXPECT_EQ(probe::RegionContains(after, p.x, p.y), p.inside) << p.x << "," << p.y;
    EXPECT_EQ(form.ShapeContains(p.x, p.y), p.inside) << p.x << "," << p.y;
  }

  form.Hide();
  form.SetFormStyle(fsNormal);
  EXPECT_FALSE(probe::TopMost(win32::NativeWindowOf(&form)));
  EXPECT_FALSE(probe::Visible(win32::NativeWindowOf(&form))) << "a hidden form stays hidden";
  EXPECT_EQ(form.Left(), 120);
  EXPECT_EQ(form.Width(), 200);
}

TEST_F(Win32Window, AFramedDialogHasCaptionWindowMenuAndCloseOnlyAroundTheClientSizeAsked) {
  TForm form;
  form.SetBorderStyle(bsSingle);
  form.SetBounds(50, 60, 300, 200);
  void* window = win32::NativeWindowOf(&form);
  const probe::Frame frame = probe::FrameOf(window);
  EXPECT_TRUE(frame.Caption);
  EXPECT_TRUE(frame.SystemMenu);
  EXPECT_FALSE(frame.Sizeable);
  EXPECT_FALSE(frame.MinimizeBox);
  EXPECT_FALSE(frame.MaximizeBox);
  EXPECT_EQ(probe::Client(window), (probe::Box{0, 0, 300, 200}));
  const probe::Box outer = probe::Outer(window);
  EXPECT_EQ(outer.Left, 50);
  EXPECT_EQ(outer.Top, 60);
  EXPECT_GT(outer.Bottom - outer.Top, 200) << "the caption lies outside the client area";
}

TEST_F(Win32Window, ShowModalDisablesTheOtherWindowsUntilItEnds) {
  struct {
    const char* name;
    bool hide;  // ended by hiding the dialog, else by its modal result
    int result;
  } ends[] = {{"modal result", false, 1}, {"hidden", true, 0}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    TForm other;
    TForm dialog;
    dialog.SetBorderStyle(bsSingle);
    dialog.SetBounds(100, 100, 200, 120);
    bool appEnabled = true, otherEnabled = true, dialogEnabled = false, modal = false, ran = false;
    probe::After(300, [&] {
      ran = true;
      appEnabled = probe::Enabled(win32::NativeApplicationWindow());
      otherEnabled = probe::Enabled(win32::NativeWindowOf(&other));
      dialogEnabled = probe::Enabled(win32::NativeWindowOf(&dialog));
      modal = dialog.Modal();
      if (end.hide) dialog.Hide();
      else dialog.ModalResult = end.result;
    });
    EXPECT_EQ(dialog.ShowModal(), end.result);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(appEnabled);
    EXPECT_FALSE(otherEnabled);
    EXPECT_TRUE(dialogEnabled);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(dialog.Modal());
    EXPECT_FALSE(dialog.Visible());
    EXPECT_FALSE(probe::Visible(win32::NativeWindowOf(&dialog)));
    EXPECT_TRUE(probe::Enabled(win32::NativeApplicationWindow())) << "enabled again";
    EXPECT_TRUE(probe::Enabled(win32::NativeWindowOf(&other))) << "enabled again";
  }
}

TEST_F(Win32Window, TheFormShowsItsCursorUnlessTheScreenCursorIsSet) {
  TForm form;
  void* window = win32::NativeWindowOf(&form);
  // The system's arrow, hand, move, busy arrow and no-entry cursors.
  struct {
    int form, screen, want;
  } rows[] = {{crDefault, crDefault, 32512},  {crHandPoint, crDefault, 32649}, {crDrag, crDefault, 32646},
              {crHandPoint, crAppStart, 32650}, {crDefault, crNoDrop, 32648},  {crHandPoint, crDefault, 32649}};
  for (const auto& row : rows) {
    form.SetCursor(row.form);
    SetScreenCursor(row.screen);
    EXPECT_EQ(probe::CursorOver(window), row.want) << row.form << " under " << row.screen;
  }
  SetScreenCursor(crDefault);
}

TEST_F(Win32Window, AKeyReachesTheFormOnceWithOrWithoutPreview) {
  struct {
    int virtualKey;
    bool preview;
    int want;
  } rows[] = {{27, false, 27}, {27, true, 27}, {'A', true, 'A'}, {112, false, 112}, {0x25 /* left */, true, 0}};
  for (const auto& row : rows) {
    TForm form;
    form.SetKeyPreview(row.preview);
    std::vector<int> keys;
    form.OnKeyDown = [&](TObject*, int& key, TShiftState) { keys.push_back(key); };
    probe::PostKeyDown(win32::NativeWindowOf(&form), row.virtualKey);
    Application()->ProcessMessages();
    EXPECT_EQ(keys, std::vector<int>{row.want}) << row.virtualKey << (row.preview ? " previewed" : "");
  }
}

TEST_F(Win32Window, AButtonDownHoldsTheMouseAndLosingItEndsThePress) {
  TForm form, other;
  std::vector<std::string> events;
  form.OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    events.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  form.OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    events.push_back("up " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  probe::PressLeft(win32::NativeWindowOf(&form), 10, 20);
  EXPECT_EQ(probe::CaptureWindow(), win32::NativeWindowOf(&form)) << "a drag goes on when the mouse outruns the window";
  probe::TakeCapture(win32::NativeWindowOf(&other));
  // Without it a drag would follow the mouse with no button down.
  EXPECT_EQ(events, (std::vector<std::string>{"down 0 10,20", "up 0 10,20"}));
  probe::TakeCapture(nullptr);
}

TEST_F(Win32Window, MinimizeWithoutATrayHidesTheClockBehindTheMinimisedTaskbarButton) {
  TForm clock;
  clock.SetBorderless(true);
  clock.SetBounds(300, 200, 120, 120);
  Application()->MainForm = &clock;
  clock.Show();
  void* app = win32::NativeApplicationWindow();
  ASSERT_TRUE(probe::Visible(app)) << "the taskbar button is there";

  Application()->Minimize();
  EXPECT_TRUE(IsIconic(Application()->Handle()));
  EXPECT_TRUE(probe::Visible(app)) << "the button stays, to bring the clock back";
  EXPECT_TRUE(probe::Iconic(app));
  EXPECT_FALSE(probe::Visible(win32::NativeWindowOf(&clock)));

  Application()->Restore();
  EXPECT_FALSE(IsIconic(Application()->Handle()));
  EXPECT_FALSE(probe::Iconic(app));
  EXPECT_TRUE(probe::Visible(win32::NativeWindowOf(&clock)));
  EXPECT_EQ(probe::Outer(win32::NativeWindowOf(&clock)), (probe::Box{300, 200, 420, 320}));
  Application()->MainForm = nullptr;
}

}  // namespace

// The clock's soft rim: where the system composes, its window is layered and
// the pixels it gives the system carry the ellipse as alpha; elsewhere it is
// cut by its region as ever. Wine composes nothing, so the test says it
// does.
TEST_F(Win32Window, ASoftEdgedFormIsLayeredWhereTheSystemComposesWithOnlyItsRimPartlyTransparent) {
  win32::AssumeComposition(true);
  TForm form;
  form.SetBorderless(true);
  form.SetSoftEdge(true);
  form.SetBounds(300, 200, 120, 100);
  form.SetWindowRgn(CreateRoundRectRgn(1, 1, 119, 99, 120, 100), true);
  TBitmap picture(120, 100);
  picture.Canvas().Brush.Color = 0x3060C0;
  picture.Canvas().FillRect(TRect{0, 0, 120, 100});
  form.OnPaint = [&](TObject*) { form.Canvas().Draw(0, 0, picture); };
  form.Show();
  Application()->ProcessMessages();
  void* window = win32::NativeWindowOf(&form);
  ASSERT_TRUE(win32::NativeWindowLayered(window));
  probe::Box region{};
  ASSERT_TRUE(probe::RegionBox(window, region)) << "the clicks outside are not the form's";
  EXPECT_TRUE(RoundRegionOf(region, probe::Box{0, 0, 120, 100})) << "a pixel wider than the soft edge";
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(win32::LayeredPixels(window, pixels, width, height));
  ASSERT_EQ(width, 120);
  ASSERT_EQ(height, 100);
  auto at = [&](int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
  const std::pair<int, int> outside[] = {{0, 0}, {119, 0}, {0, 99}, {119, 99}, {6, 6}, {0, 50}};
  for (auto [x, y] : outside) EXPECT_EQ(at(x, y), 0u) << x << "," << y << " lies outside the ellipse";
  EXPECT_EQ(at(60, 50), 0xFFC06030u) << "inside: the picture, opaque";
  int soft = 0;
  for (std::uint32_t p : pixels) soft += (p >> 24) > 0 && (p >> 24) < 255;
  EXPECT_GT(soft, 100) << "the edge is soft all round";
  // From each side, across the edge where it runs steep: transparent, at
  // most two pixels part covered (one pixel soft), then opaque; the colour
  // never above its alpha (premultiplied).
  struct Walk {
    int x, y, dx, dy;
  };
  std::vector<Walk> walks;
  for (int y = 30; y <= 70; y += 10) walks.insert(walks.end(), {{0, y, 1, 0}, {119, y, -1, 0}});
  for (int x = 35; x <= 85; x += 10) walks.insert(walks.end(), {{x, 0, 0, 1}, {x, 99, 0, -1}});
  for (const Walk& walk : walks) {
    int x = walk.x, y = walk.y, partial = 0;
    unsigned last = 0;
    for (int step = 0; step < 30 && last < 255; ++step, x += walk.dx, y += walk.dy) {
      const std::uint32_t p = at(x, y);
      const unsigned alpha = p >> 24;
      EXPECT_GE(alpha, last) << x << "," << y;
      EXPECT_LE(p & 0xFF, alpha) << x << "," << y;
      EXPECT_LE((p >> 8) & 0xFF, alpha) << x << "," << y;
      EXPECT_LE((p >> 16) & 0xFF, alpha) << x << "," << y;
      if (alpha > 0 && alpha < 255) ++partial;
      last = alpha;
    }
    EXPECT_EQ(last, 255u) << "from " << walk.x << "," << walk.y;
    EXPECT_LE(partial, 2) << "from " << walk.x << "," << walk.y;
  }
  EXPECT_FALSE(form.ShapeContains(3, 3));
  EXPECT_TRUE(form.ShapeContains(60, 50));
  // A click on a corner goes to what lies below: the system's own rule for
  // transparent pixels of a layered window.
  EXPECT_NE(probe::WindowAt(300 + 2, 200 + 2), window);
  EXPECT_EQ(probe::WindowAt(300 + 60, 200 + 50), window);

  // Composition off: the next showing is cut by the region again.
  win32::AssumeComposition(false);
  form.Hide();
  form.Show();
  window = win32::NativeWindowOf(&form);
  EXPECT_FALSE(win32::NativeWindowLayered(window));
  EXPECT_TRUE(probe::RegionBox(window, region));
  EXPECT_TRUE(probe::Visible(window));
}
