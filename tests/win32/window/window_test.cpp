// The forms' system windows under the shared display: what a screenshot
// does not show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/screencursor.h"
#include "platform/winconst.h"
#include "platform/win32/native.h"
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
  // The system's round rectangle may leave out its last row and column.
  EXPECT_EQ(region.Left, 1);
  EXPECT_EQ(region.Top, 1);
  EXPECT_GE(region.Right, 198);
  EXPECT_LE(region.Right, 199);
  EXPECT_GE(region.Bottom, 158);
  EXPECT_LE(region.Bottom, 159);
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
