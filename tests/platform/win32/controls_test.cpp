// What the controls owe the system's own dialog handling and readers on
// Windows: the default button it asks for, its text measure, the window
// texts readers take, its message boxes, its child windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/win32/native.h"
#include "platform/win32/system/nativecontrols.h"
#include "platform/winconst.h"
#include "tests/platform/user.h"
#include "tests/platform/win32/nativeuser.h"

namespace {

class Win32Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!user::CanShowWindows()) GTEST_SKIP() << "no display to show windows on";
    form_ = std::make_unique<TForm>();
    form_->SetFont(TFont{"Arial", 8});
    form_->SetBounds(0, 0, 400, 400);
  }
  static win32::NativeWindow Native(const TControl* control) { return win32::NativeWindowOf(control); }
  std::unique_ptr<TForm> form_;
};

// The system's dialog handling finds the default button by its id.
TEST_F(Win32Controls, TheDialogHandlingKnowsTheDefaultButton) {
  auto* test = new TButton(form_.get());
  auto* close = new TButton(form_.get());
  close->SetBounds(10, 40, 90, 23);
  close->SetDefault(true);
  user::Show(form_.get());
  EXPECT_EQ(driver::DefaultId(win32::ParentOf(Native(test))), win32::ControlId(Native(close)));
}

TEST_F(Win32Controls, LabelsMeasureTheirCaptionAsTheSystemDoes) {
  auto* label = new TLabel(form_.get());
  label->SetCaption("Size 100%");
  int width = 0, height = 0;
  win32::MeasureText(win32::GdiFont{"Arial", 8}, "Size 100%", width, height);
  EXPECT_EQ(label->Width(), width);
  EXPECT_EQ(label->FitWidth(), width);
}

TEST_F(Win32Controls, ReadersTakeAListsNameFromItsWindowText) {
  auto* list = new TListBox(form_.get());
  list->SetAccessibleName("Chimes");
  EXPECT_EQ(win32::TextOf(Native(list)), "Chimes");
}

// The system has no Yes and Cancel box: the question gets Yes and No, and
// No answers as Cancel. The form that asks owns the box.
TEST_F(Win32Controls, YesAndCancelQuestionsAreYesAndNoBoxesWhoseNoIsCancel) {
  const struct {
    const char* name;
    std::uint32_t flags;
    int press;
    int answer;
    bool yes, no, cancel;
  } rows[] = {
      {"Yes", MB_YESCANCEL | MB_ICONWARNING, IDYES, IDYES, true, true, false},
      {"No is Cancel", MB_YESCANCEL | MB_ICONWARNING, IDNO, IDCANCEL, true, true, false},
      {"OK", MB_OK | MB_ICONERROR, IDOK, IDOK, false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    driver::BoxAnswer answer("Warning", row.press);
    EXPECT_EQ(MessageBox(form_->Handle(), "Restore defaults?", "Warning", row.flags), row.answer);
    answer.Wait();
    ASSERT_TRUE(answer.Found);
    EXPECT_EQ(answer.Text, "Restore defaults?");
    EXPECT_EQ(answer.HasYes, row.yes);
    EXPECT_EQ(answer.HasNo, row.no);
    EXPECT_EQ(answer.HasCancel, row.cancel);
  }
}

// A control freed before its form takes its system window with it.
TEST_F(Win32Controls, AControlFreedFirstTakesItsWindow) {
  auto* first = new TCheckBox(form_.get());
  auto* second = new TListBox(form_.get());
  const win32::NativeWindow secondWindow = Native(second);
  delete first;
  EXPECT_EQ(win32::ControlsOf(win32::NativeWindowOf(form_.get())),
            (std::vector<win32::NativeWindow>{secondWindow}));
}

}  // namespace
