// The settings dialog on the system's controls: its layout with the
// system's control heights, and a user changing the clock through it with
// the mouse and the keyboard.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "clock/tocsal.h"
#include "dialogs/tocsaldialog.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/win32/system/nativecontrols.h"
#include "platform/win32/system/nativetray.h"
#include "platform/winconst.h"
#include "resources/carrier.h"
#include "tests/common/testhome.h"
#include "tests/platform/win32/nativeuser.h"
#include "tray/sysmenu.h"

namespace {

class Win32Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!driver::CanShowWindows()) GTEST_SKIP() << "no display to show windows on";
    ProcessTestHome("win32dialog");
    ASSERT_TRUE(LoadCarrierBitmap(carrier_));
    clock_ = new TTocsal(nullptr, &carrier_);
    dialog_ = std::make_unique<TTocsalDialog>();
    dialog_->SetClock(clock_);
  }
  void TearDown() override {
    dialog_.reset();
    if (clock_) clock_->Release();
    clock_ = nullptr;
  }

  // Shows the dialog and runs body while it is open, from the dialog's own
  // modal loop; then closes it by "&Close" unless body closed it.
  void WhileShown(const std::function<void()>& body) {
    struct Run {
      Win32Dialog* test;
      const std::function<void()>* body;
      bool ran = false;
    } run{this, &body};
    auto inside = [](void* data) {
      auto* r = static_cast<Run*>(data);
      r->ran = true;
      driver::ShowTopLevel(win32::NativeWindowOf(r->test->dialog_->FForm.get()));
      (*r->body)();
      if (r->test->dialog_->FForm->Visible()) r->test->dialog_->FCloseButton->Click();
    };
    driver::RunFromLoop(inside, &run);
    dialog_->ShowDialog();
    driver::CancelRunFromLoop();
    if (!run.ran) {
      // A modal showing that returned at once: the window shown plainly.
      dialog_->FForm->Show();
      inside(&run);
    }
    EXPECT_FALSE(dialog_->FForm->Visible());
  }

  static driver::Window Native(const TControl* control) { return win32::NativeWindowOf(control); }
  static int IndexOf(const TCustomItemList* list, const std::string& item) {
    for (int i = 0; i < list->Count(); ++i)
      if (list->Items(i) == item) return i;
    return -1;
  }

  TBitmap carrier_;
  TTocsal* clock_ = nullptr;
  std::unique_ptr<TTocsalDialog> dialog_;
};

// The layout's rules bind whatever height the system gives each control.
TEST_F(Win32Dialog, TheLayoutRulesHoldWithTheSystemsControlHeights) {
  dialog_->MakeWindow();
  ASSERT_TRUE(dialog_->FForm);
  TTocsalDialog& d = *dialog_;
  EXPECT_EQ(d.FChimesLabel->Left(), 5);
  EXPECT_EQ(d.FChimesLabel->Top(), 5);
  EXPECT_GT(d.FChimesLabel->Height(), 0);
  EXPECT_EQ(d.FChimeList->Top(), d.FChimesLabel->Bottom());
  const int bottom = d.FCloseButton->Bottom();
  EXPECT_EQ(d.FChimeList->Height(), (bottom - d.FChimeList->Top()) * 57 / 100);
  EXPECT_EQ(d.FStylesLabel->Top(), d.FChimeList->Bottom() + 5);
  EXPECT_EQ(d.FStyleBox->Top(), d.FStylesLabel->Bottom());
  EXPECT_LT(d.FStyleBox->Height(), 3 * d.FStyleBox->ItemHeight()) << "the closed box's height, not its list's";
  EXPECT_EQ(d.FDialsLabel->Top(), d.FStyleBox->Bottom() + 5);
  EXPECT_EQ(d.FDialList->Top(), d.FDialsLabel->Bottom());
  EXPECT_EQ(d.FDialList->Bottom(), bottom);
  EXPECT_EQ(d.FSoundCheck->Left(), d.FChimeList->Left() + d.FChimeList->Width() + 10);
  EXPECT_EQ(d.FQuarterCheck->Left(), d.FSoundCheck->Left() + 12);
  EXPECT_EQ(d.FQuarterCheck->Top(), d.FSoundCheck->Bottom());
  EXPECT_EQ(d.FStrikeCheck->Left(), d.FQuarterCheck->Left());
  EXPECT_EQ(d.FStrikeCheck->Top(), d.FQuarterCheck->Bottom());
  EXPECT_EQ(d.FAntiqueCheck->Top(), d.FStrikeCheck->Bottom() + 5);
  EXPECT_EQ(d.FSizeBar->Top(), d.FSizeLabel->Bottom());
  EXPECT_EQ(d.FVolumeLabel->Top(), d.FSizeBar->Bottom() + 5);
  EXPECT_EQ(d.FVolumeBar->Top(), d.FVolumeLabel->Bottom());
  EXPECT_EQ(d.FQuietCheck->Top(), d.FVolumeBar->Bottom() + 5);
  EXPECT_EQ(d.FQuietFromBox->Top(), d.FQuietFromLabel->Bottom());
  EXPECT_EQ(d.FQuietToBox->Top(), d.FQuietFromBox->Top());
  EXPECT_LT(d.FQuietFromBox->Height(), 3 * d.FQuietFromBox->ItemHeight()) << "the closed box's height";
  EXPECT_EQ(d.FNightBox->Top(), d.FNightLabel->Bottom());
  EXPECT_EQ(d.FNightBox->Left() + d.FNightBox->Width(), d.FSizeBar->Left() + d.FSizeBar->Width());
  EXPECT_EQ(d.FTestButton->Top(), d.FNightBox->Bottom() + 16);
  EXPECT_EQ(d.FCloseButton->Top(), d.FDefaultsButton->Bottom() + 10);
  EXPECT_EQ(d.FForm->ClientHeight(), 5 + bottom);
  EXPECT_EQ(d.FForm->ClientWidth(), d.FSoundCheck->Left() + d.FSoundCheck->Width() + 10);
  EXPECT_EQ(driver::DefaultId(win32::NativeWindowOf(d.FForm.get())), win32::ControlId(Native(d.FCloseButton)));
}

// A click on a chime set, Space on a check box, the size bar's keys and
// the arrows in the style box reach the clock at once; Escape closes an
// opened list, then the dialog.
TEST_F(Win32Dialog, TheUserChangesTheClockWithTheMouseAndTheKeys) {
  clock_->FChimeName = "Westminster";
  clock_->FStyleName = "Normal";
  clock_->FMute = false;
  WhileShown([&] {
    TTocsalDialog& d = *dialog_;
    ASSERT_GE(d.FChimeList->Count(), 2);
    // A set in view: the list shows the clock's own set at its top.
    const int top = d.FChimeList->TopIndex();
    const int chosen = d.FChimeList->ItemIndex() == top ? top + 1 : top;
    ASSERT_LT(chosen, d.FChimeList->Count());
    const std::string name = d.FChimeList->Items(chosen);
    const TRect item = d.FChimeList->ItemRect(chosen);
    driver::ClickAt(Native(d.FChimeList), item.Left + 30, (item.Top + item.Bottom) / 2);
    EXPECT_EQ(clock_->FChimeName, name);

    driver::Focus(Native(d.FStrikeCheck));
    driver::Key(driver::VkSpace);
    EXPECT_TRUE(clock_->FStrikeOnTheHour);
    EXPECT_TRUE(d.FStrikeCheck->Checked());

    driver::Focus(Native(d.FVolumeBar));
    driver::Key(driver::VkHome);
    EXPECT_EQ(clock_->FVolume, 0);
    driver::Key(driver::VkEnd);
    EXPECT_EQ(clock_->FVolume, 100);
    EXPECT_EQ(d.FVolumeLabel->Caption(), "Vo&lume 100%");

    driver::Focus(Native(d.FSoundCheck));
    driver::Key(driver::VkSpace);
    EXPECT_TRUE(clock_->FMute);
    EXPECT_FALSE(d.FSoundCheck->Checked());
    EXPECT_FALSE(d.FQuarterCheck->Enabled()) << "no quarter chimes while muted";
    EXPECT_FALSE(d.FStrikeCheck->Enabled()) << "no early strike while muted";

    driver::Focus(Native(d.FSizeBar));
    driver::Key(driver::VkHome);
    EXPECT_EQ(clock_->FSize, 20);
    EXPECT_EQ(d.FSizeLabel->Caption(), "Size 20%");
    driver::Key(driver::VkEnd);
    EXPECT_EQ(clock_->FSize, 100);
    EXPECT_EQ(d.FSizeLabel->Caption(), "Size 100%");

    driver::Focus(Native(d.FStyleBox));
    const int style = d.FStyleBox->ItemIndex();
    ASSERT_LT(style + 1, d.FStyleBox->Count());
    driver::Key(driver::VkDown);
    EXPECT_EQ(clock_->FStyleName, d.FStyleBox->Items(style + 1));

    // Escape in the opened list closes the list only.
    driver::OpenDropDown(Native(d.FStyleBox));
    ASSERT_NE(driver::DroppedList(Native(d.FStyleBox)), nullptr);
    driver::Key(driver::VkEscape);
    EXPECT_EQ(driver::DroppedList(Native(d.FStyleBox)), nullptr) << "Escape closes the opened list";
    EXPECT_TRUE(d.FForm->Visible()) << "and leaves the dialog open";

    driver::Focus(Native(d.FDialList));
    driver::Key(driver::VkEscape);
    EXPECT_FALSE(d.FForm->Visible()) << "Escape closes the dialog";
  });
}

// As a dialog of the system's: the first control in the tab order has the
// focus when the dialog opens, so the keys work from the first one, and
// the control that had it gets it back when the dialog is in front again
// after a question.
TEST_F(Win32Dialog, TheFocusIsOnAControlFromTheFirstKeyAndAfterAQuestion) {
  WhileShown([&] {
    TTocsalDialog& d = *dialog_;
    EXPECT_EQ(driver::Focused(), Native(d.FChimeList));
    // A label that names a control shows its key's mark, not an "&".
    constexpr std::uint32_t NoPrefix = 0x80;  // SS_NOPREFIX
    EXPECT_FALSE(driver::HasStyle(Native(d.FVolumeLabel), NoPrefix));
    driver::Key(driver::VkTab);
    EXPECT_EQ(driver::Focused(), Native(d.FStyleBox)) << "Tab moves on from the first control";
    driver::Focus(Native(d.FDefaultsButton));
    driver::BoxAnswer no("Warning", IDNO);
    driver::Key(driver::VkSpace);
    no.Wait();
    ASSERT_TRUE(no.Found) << "Defaults asks first";
    driver::Pump();
    EXPECT_EQ(driver::Focused(), Native(d.FDefaultsButton));
    EXPECT_TRUE(d.FForm->Visible());
  });
}

// A failed chime is said where the user can see it: in the open dialog
// (its chime status), else the run's first failure in a notice on the
// tray icon.
TEST_F(Win32Dialog, AFailedChimeIsToldOnTheTrayIconOnceWhileTheDialogIsClosed) {
  Application()->Initialize();
  SysMenu()->SetTrayIcon(true);
  const std::size_t before = win32::NotifyIconNotices().size();
  auto fail = [&] {
    int value = 1;
    clock_->FOnChimeStatus(clock_, value, true);
  };
  WhileShown([&] {
    fail();
    EXPECT_NE(dialog_->FChimesLabel->Caption().find("Failed to sound chime"), std::string::npos);
  });
  EXPECT_EQ(win32::NotifyIconNotices().size(), before) << "the open dialog said it";
  fail();
  ASSERT_EQ(win32::NotifyIconNotices().size(), before + 1);
  EXPECT_EQ(win32::NotifyIconNotices().back(), "Failed to sound chime");
  fail();
  EXPECT_EQ(win32::NotifyIconNotices().size(), before + 1) << "once a run";
  SysMenu()->SetTrayIcon(false);
}

// Enter presses "&Close" from a list or a check box; on another button it
// presses that one.
TEST_F(Win32Dialog, EnterClosesTheDialogUnlessAnotherButtonHasTheFocus) {
  clock_->FMute = false;
  WhileShown([&] {
    TTocsalDialog& d = *dialog_;
    driver::Focus(Native(d.FDialList));
    driver::Key(driver::VkReturn);
    EXPECT_FALSE(d.FForm->Visible());
  });
  WhileShown([&] {
    TTocsalDialog& d = *dialog_;
    driver::Focus(Native(d.FLockCheck));
    driver::Key(driver::VkReturn);
    EXPECT_FALSE(d.FForm->Visible());
    EXPECT_TRUE(clock_->FAllowDrag) << "Enter is no toggle of the focused box";
  });
}

}  // namespace
