// What the controls owe the toolkit on Linux: their widgets go with the
// form's, and a key on the form's own widget is previewed once too.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/linux/native.h"

namespace {

TEST(QtControls, TheirWidgetsGoWithTheForm) {
  Application()->Initialize("offscreen");
  auto form = std::make_unique<TForm>();
  QPointer<QWidget> label = NativeWidgetOf(new TLabel(form.get()));
  QPointer<QWidget> list = NativeWidgetOf(new TListBox(form.get()));
  form.reset();
  EXPECT_TRUE(label.isNull());
  EXPECT_TRUE(list.isNull());
}

// Escape is ignored by the list and travels on to the form, which sees it
// once, as it sees a key on itself once.
TEST(QtControls, KeyPreviewSeesAKeyOnceWhereverItIsPressed) {
  Application()->Initialize("offscreen");
  TForm form;
  form.Show();
  auto* list = new TListBox(&form);
  list->SetItems({"a", "b"});
  std::vector<int> keys;
  form.OnKeyDown = [&](TObject*, int& key, TShiftState) { keys.push_back(key); };
  form.SetKeyPreview(true);
  QTest::keyClick(NativeWidgetOf(list), Qt::Key_Escape);
  QTest::keyClick(NativeWidgetOf(&form), Qt::Key_Escape);
  EXPECT_EQ(keys, (std::vector<int>{27, 27}));
}

}  // namespace
