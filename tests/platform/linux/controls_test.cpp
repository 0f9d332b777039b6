// What the controls owe the toolkit on Linux: their widgets go with the
// form's.
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <memory>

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

}  // namespace
