#pragma once
// A settings dialog over a clock made from the built-in carrier, on the
// offscreen platform with a private data root.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "clock/tocsal.h"
#include "dialogs/tocsaldialog.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "resources/carrier.h"
#include "support/datafolders.h"
#include "support/language.h"
#include "tests/common/testhome.h"

// One home for the test process, made on first use.
inline void UsePrivateHome() { ProcessTestHome("dialog"); }

// Presses the button of the next message box once it is shown.
inline void AnswerNextMessageBox(QMessageBox::StandardButton button, std::string* text = nullptr) {
  QTimer::singleShot(0, [button, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      AnswerNextMessageBox(button, text);
      return;
    }
    if (text) *text = box->text().toStdString();
    box->button(button)->click();
  });
}

// The shipped German translation, written by the real tool into the data
// folder where the program looks for it; false: English again.
inline void UseGerman(bool german) {
  const std::filesystem::path installed = DataPath("System\\Critical\\Language") + "language.ll2";
  std::filesystem::remove(installed);
  if (german) {
    const std::string command =
        std::string(LANGTOOL_PATH) + " '" + GERMAN_SOURCE + "' '" + installed.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  ReleaseLanguage();
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePrivateHome();
    ASSERT_TRUE(LoadCarrierBitmap(carrier));
    clock = new TTocsal(nullptr, &carrier);
    dialog = std::make_unique<TTocsalDialog>();
    dialog->SetClock(clock);
    // As it is once it has been opened.
    dialog->MakeWindow();
  }
  void TearDown() override {
    dialog.reset();
    UseGerman(false);
    if (clock) clock->Release();
    clock = nullptr;
  }

  // Shows the dialog, runs body while it is open, then closes it by
  // "&Close" unless body closed it; returns when ShowDialog has returned.
  void WhileShown(const std::function<void()>& body) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      ran = true;
      body();
      if (dialog->FForm->Visible()) dialog->FCloseButton->Click();
    });
    dialog->ShowDialog();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dialog->FForm->Visible());
  }

  static int IndexOf(const TCustomItemList* list, const std::string& item) {
    for (int i = 0; i < list->Count(); ++i)
      if (list->Items(i) == item) return i;
    return -1;
  }
  // Chooses the item as the user does.
  void Choose(TCustomItemList* list, const std::string& item) {
    const int index = IndexOf(list, item);
    ASSERT_GE(index, 0) << item;
    list->SetItemIndex(index);
    dialog->ControlClick(list);
  }

  TBitmap carrier;
  TTocsal* clock = nullptr;
  std::unique_ptr<TTocsalDialog> dialog;
};
