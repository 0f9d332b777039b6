// The form controls over the toolkit: events only for what the user does,
// owner drawing through the canvas, key preview, default and modal buttons.
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/linux/native.h"

namespace {

// Each test starts with its own form of 300 by 300, held by the fixture. The tests create controls
// with plain new, pass them form.get() and never delete them, since the form takes them down with
// it, as ControlsDieWithTheirForm checks.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The toolkit's application has to exist before the first widget, so this stands ahead of the
    // form. SetUp runs for each test, so the call has to bear being repeated within one process.
    // The offscreen platform needs no display.
    Application()->Initialize("offscreen");
    form = std::make_unique<TForm>();
    form->SetBounds(0, 0, 300, 300);
  }
  std::unique_ptr<TForm> form;
};

TEST_F(ControlsTest, CodeChangesRaiseNoEventsUserActionsDo) {
  int clicks = 0;
  auto* check = new TCheckBox(form.get());
  check->OnClick = [&](TObject*) { ++clicks; };
  check->SetChecked(true);
  EXPECT_EQ(clicks, 0);
  // Click() stands for the user here: it turns the mark set two lines above off again and raises
  // OnClick once.
  check->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(check->Checked());

  int changes = 0;
  auto* bar = new TScrollBar(form.get());
  bar->OnChange = [&](TObject*) { ++changes; };
  bar->SetRange(20, 100);
  // 50 lies inside the range 20 to 100, so the jump to the minimum below really moves the bar,
  // from 50 to 20, and has a change to report.
  bar->SetPosition(50);
  EXPECT_EQ(changes, 0);
  // The action goes to the native slider and not through SetPosition, so the control learns of it
  // in the way it learns of a user's move.
  static_cast<QScrollBar*>(NativeWidgetOf(bar))->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(bar->Position(), 20);

  int chosen = 0;
  auto* box = new TComboBox(form.get());
  box->OnClick = [&](TObject*) { ++chosen; };
  box->SetItems({"a", "b"});
  box->SetItemIndex(1);
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(box->ItemIndex(), 1);
  // Choosing the item already chosen is a choice too.
  emit static_cast<QComboBox*>(NativeWidgetOf(box))->activated(1);
  EXPECT_EQ(chosen, 1);
}

TEST_F(ControlsTest, ListClicksAndKeysSelectAndReport) {
  form->Show();
  auto* list = new TListBox(form.get());
  list->SetBounds(5, 5, 100, 100);
  std::vector<int> reported;
  // The handler stores the index it finds while it runs, so the vector shows both how often
  // OnClick came and that the selection had already moved by then.
  list->OnClick = [&](TObject*) { reported.push_back(list->ItemIndex()); };
  list->SetItems({"one", "two", "three"});
  EXPECT_EQ(list->ItemIndex(), -1);
  list->SetItemIndex(2);
  EXPECT_TRUE(reported.empty());

  auto* view = static_cast<QListWidget*>(NativeWidgetOf(list));
  // The click below uses this rectangle on the viewport, whose coordinates it is in. Five pixels
  // in from the corner of a row 16 high is inside item 1.
  const TRect second = list->ItemRect(1);
  EXPECT_EQ(second.Height(), 16);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(second.Left + 5, second.Top + 5));
  // The click has chosen item 1, so Down goes on to item 2 and the reports read 1, 2. The earlier
  // SetItemIndex(2) left no entry.
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(reported, (std::vector<int>{1, 2}));
}

TEST_F(ControlsTest, ListScrollsBeforeItIsShown) {
  auto* list = new TListBox(form.get());
  // Room for four rows of 16 and 2 pixels over, 66 in all. With 30 items the list can scroll far
  // enough for item 12 to stand at the top.
  list->SetBounds(0, 0, 100, 16 * 4 + 2);
  std::vector<std::string> items;
  for (int i = 0; i < 30; ++i) items.push_back("item " + std::to_string(i));
  list->SetItems(items);
  list->SetTopIndex(12);
  EXPECT_EQ(list->TopIndex(), 12);
  form->Show();
  // Showing the form queues layout and paint events. Once they have run, the second check sees
  // whether the scroll position set beforehand survived them.
  QApplication::processEvents();
  EXPECT_EQ(list->TopIndex(), 12);
}

TEST_F(ControlsTest, OwnerDrawGetsCanvasWithSelectionBrush) {
  form->Show();
  auto* list = new TListBox(form.get());
  list->SetBounds(0, 0, 120, 80);
  list->SetColor(RGB(255, 255, 230));
  list->SetItems({"a", "b"});
  list->SetItemIndex(1);
  struct Drawn {
    int index;
    TRect rect;
    bool selected;
    TColor brush;
  };
  std::vector<Drawn> drawn;
  list->OnDrawItem = [&](TObject* sender, int index, const TRect& rect, TOwnerDrawState state) {
    EXPECT_EQ(sender, list);
    TCanvas& canvas = list->Canvas();
    // The brush is read before the handler turns it red below, so the vector holds the colour the
    // list handed over for each item.
    drawn.push_back({index, rect, (state & odSelected) != 0, canvas.Brush.Color});
    canvas.FillRect(rect);
    canvas.Brush.Color = clRed;
    // A red mark of 3 by 3 in the item's corner over the plain fill lets the pixel checks at the
    // end tell the two drawing steps apart.
    canvas.FillRect(TRect{rect.Left, rect.Top, rect.Left + 3, rect.Top + 3});
  };
  // grab() paints the list before it returns, so the handler has run for both items by the next
  // line.
  QImage shot = NativeWidgetOf(list)->grab().toImage();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].brush, RGB(255, 255, 230));
  EXPECT_FALSE(drawn[0].selected);
  EXPECT_TRUE(drawn[1].selected);
  EXPECT_NE(drawn[1].brush, RGB(255, 255, 230));
  EXPECT_EQ(drawn[1].rect.Top, drawn[0].rect.Bottom);
  // The canvas painted into the list itself.
  const QPoint corner = NativeWidgetOf(list)->findChild<QWidget*>("qt_scrollarea_viewport")->pos();
  // Item rectangles count from the viewport, but the picture shows the whole list, so the
  // viewport's position is added. Offset 1 falls in the red mark, offset 8 on the plain fill
  // beyond it.
  EXPECT_EQ(shot.pixelColor(corner + QPoint(drawn[0].rect.Left + 1, drawn[0].rect.Top + 1)), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(corner + QPoint(drawn[0].rect.Left + 8, drawn[0].rect.Top + 8)), QColor(255, 255, 230));
}

// The fault this guards: the list's items live on a viewport of their own,
// which an update of the list's frame alone never repainted.
TEST_F(ControlsTest, InvalidateRepaintsTheItemsOnTheScreen) {
  auto* list = new TListBox(form.get());
  list->SetBounds(0, 0, 120, 80);
  list->SetItems({"a", "b"});
  int drawn = 0;
  list->OnDrawItem = [&](TObject*, int, const TRect& rect, TOwnerDrawState) {
    ++drawn;
    list->Canvas().FillRect(rect);
  };
  form->Show();
  // Two items make two calls for one full painting. The test asks for at least two, as showing a
  // window may paint it more than once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return drawn >= 2; }));
  // The count starts again and events run for a while with nothing changed, so that drawing
  // counted after Invalidate can only come from Invalidate.
  drawn = 0;
  QTest::qWait(20);
  ASSERT_EQ(drawn, 0) << "nothing to paint while nothing changes";
  list->Invalidate();
  EXPECT_TRUE(QTest::qWaitFor([&] { return drawn >= 2; }));
}

// The current item of a focused list wears a dotted frame in its text
// colour; without the focus nothing frames it.
TEST_F(ControlsTest, FocusedListFramesItsCurrentItem) {
  auto* list = new TListBox(form.get());
  list->SetBounds(0, 0, 120, 80);
  list->SetItems({"a", "b", "c"});
  list->SetItemIndex(1);
  auto* other = new TCheckBox(form.get());
  other->SetBounds(0, 100, 100, other->Height());
  list->OnDrawItem = [&](TObject*, int, const TRect& rect, TOwnerDrawState) { list->Canvas().FillRect(rect); };
  form->Show();
  // A widget gets the keyboard focus only in the active window, so without this the hasFocus
  // checks below would fail.
  QApplication::setActiveWindow(NativeWidgetOf(form.get()));
  auto* view = static_cast<QListWidget*>(NativeWidgetOf(list));
  const TRect item = list->ItemRect(1);
  // Counts the pixels in the text colour along the top, bottom and left edges of item 1. The draw
  // handler only fills the background, so such pixels come from the frame the list adds itself.
  // Corner pixels may count twice, which does not matter to checks for more than 40 and for none.
  auto framePixels = [&] {
    const QImage shot = view->viewport()->grab().toImage();
    const QColor text = view->palette().color(QPalette::HighlightedText);
    int count = 0;
    for (int x = item.Left; x < item.Right; ++x)
      count += (shot.pixelColor(x, item.Top) == text) + (shot.pixelColor(x, item.Bottom - 1) == text);
    for (int y = item.Top; y < item.Bottom; ++y) count += shot.pixelColor(item.Left, y) == text;
    return count;
  };
  view->setFocus();
  ASSERT_TRUE(view->hasFocus());
  EXPECT_GT(framePixels(), 40);
  NativeWidgetOf(other)->setFocus();
  ASSERT_FALSE(view->hasFocus());
  EXPECT_EQ(framePixels(), 0);
}

// Each key moves the bar from 50 and reports it once, as a drag does.
TEST_F(ControlsTest, ScrollBarTakesTheFocusAndMovesByKeys) {
  auto* bar = new TScrollBar(form.get());
  bar->SetRange(20, 100);
  bar->SetLargeChange(10);
  EXPECT_TRUE(NativeWidgetOf(bar)->focusPolicy() & Qt::TabFocus);
  int changes = 0;
  bar->OnChange = [&](TObject*) { ++changes; };
  // From 50 an arrow key moves by 1 and a page key by the large change of 10, so PageUp gives 60
  // and PageDown 40. Up raises the value and Down lowers it. Home and End go to the ends of the
  // range, 20 and 100.
  const struct {
    Qt::Key key;
    int position;
  } rows[] = {{Qt::Key_Left, 49},    {Qt::Key_Right, 51},    {Qt::Key_Down, 49}, {Qt::Key_Up, 51},
              {Qt::Key_PageUp, 60}, {Qt::Key_PageDown, 40}, {Qt::Key_Home, 20}, {Qt::Key_End, 100}};
  for (const auto& row : rows) {
    bar->SetPosition(50);
    // Cleared after SetPosition, so the count covers the key alone.
    changes = 0;
    QTest::keyClick(NativeWidgetOf(bar), row.key);
    EXPECT_EQ(bar->Position(), row.position) << QKeySequence(row.key).toString().toStdString();
    EXPECT_EQ(changes, 1) << QKeySequence(row.key).toString().toStdString();
  }
}

TEST_F(ControlsTest, ClosedComboBoxDrawsItsChoiceThroughTheHandler) {
  auto* box = new TComboBox(form.get());
  box->SetBounds(0, 0, 150, box->Height());
  box->SetItems({"x", "y"});
  box->SetItemIndex(1);
  std::vector<std::pair<int, TOwnerDrawState>> drawn;
  box->OnDrawItem = [&](TObject*, int index, const TRect& rect, TOwnerDrawState state) {
    drawn.push_back({index, state});
    EXPECT_EQ(rect.Height(), 16);
  };
  NativeWidgetOf(box)->grab();
  // A closed box draws one item only, its choice. odComboBoxEdit tells the handler that it is
  // drawing the closed field and not a row of the opened list.
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, 1);
  EXPECT_TRUE(drawn[0].second & odComboBoxEdit);
}

TEST_F(ControlsTest, KeyPreviewSeesKeysOfControlsOnceAndMaySwallowThem) {
  form->Show();
  auto* list = new TListBox(form.get());
  list->SetItems({"a", "b"});
  std::vector<int> keys;
  // The key comes by reference: a handler that sets it to 0 swallows it, and the control with the
  // focus does not get it.
  form->OnKeyDown = [&](TObject*, int& key, TShiftState) {
    keys.push_back(key);
    if (key == 'B') key = 0;
  };
  form->SetKeyPreview(true);
  // Escape is ignored by the list and travels on to the form: seen once.
  QTest::keyClick(NativeWidgetOf(list), Qt::Key_Escape);
  // This Escape goes to the form directly. Each of the two keys must leave one entry; a preview at
  // the list and again at the form would make three.
  QTest::keyClick(NativeWidgetOf(form.get()), Qt::Key_Escape);
  EXPECT_EQ(keys, (std::vector<int>{27, 27}));

  list->SetItemIndex(0);
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  QTest::keyClick(NativeWidgetOf(list), Qt::Key_B);
  // Down moves the choice from item 0 to item 1 and gives the one click expected, as the B before
  // it was swallowed by the handler.
  QTest::keyClick(NativeWidgetOf(list), Qt::Key_Down);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ModalButtonAndEnterCloseTheForm) {
  auto* close = new TButton(form.get());
  close->SetCaption("&Close");
  close->ModalResult = mrOk;
  close->SetDefault(true);
  auto* other = new TButton(form.get());
  int otherClicks = 0;
  other->OnClick = [&](TObject*) { ++otherClicks; };
  auto* check = new TCheckBox(form.get());

  // ShowModal returns only when the form closes, so the click is queued beforehand and runs inside
  // its event loop. The button's ModalResult ends the loop and becomes the return value.
  QTimer::singleShot(0, [&] { close->Click(); });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_FALSE(form->Visible());

  // Enter in a check box reaches the form, which presses the default button.
  QTimer::singleShot(0, [&] { QTest::keyClick(NativeWidgetOf(check), Qt::Key_Return); });
  EXPECT_EQ(form->ShowModal(), mrOk);
  // A focused other button takes Enter itself.
  QTimer::singleShot(0, [&] {
    // This button has no ModalResult, so Enter runs its handler but leaves the form open. Close()
    // is then needed for ShowModal to return.
    QTest::keyClick(NativeWidgetOf(other), Qt::Key_Return);
    form->Close();
  });
  // The same form returned mrOk twice before; mrNone shows that an old result is not carried over
  // into a new run.
  EXPECT_EQ(form->ShowModal(), mrNone);
  EXPECT_EQ(otherClicks, 1);
}

TEST_F(ControlsTest, MinimizingTheApplicationLeavesAModalFormOpen) {
  TForm other;
  other.Show();
  bool stillShown = false;
  QTimer::singleShot(0, [&] {
    Application()->Minimize();
    // Noted inside the callback, because the form is modal only while ShowModal runs; the checks
    // come after it has returned.
    stillShown = form->Visible() && form->Modal();
    Application()->Restore();
    form->Close();
  });
  form->ShowModal();
  EXPECT_TRUE(stillShown);
  EXPECT_TRUE(other.Visible()) << "restored";
  EXPECT_FALSE(form->Modal());
}

TEST_F(ControlsTest, ControlsDieWithTheirForm) {
  auto* label = new TLabel(form.get());
  label->SetCaption("Chimes (Chiming - Intro)");
  const int wide = label->Width();
  // A label fits its width to its caption, so the shorter text must make it narrower.
  label->SetCaption("Chimes");
  EXPECT_LT(label->Width(), wide);
  EXPECT_GT(label->Height(), 0);
  // A QPointer turns null when its object is destroyed, so the end of the native widget can be
  // checked without touching freed memory. The label itself is not used after the form is gone.
  QPointer<QWidget> native = NativeWidgetOf(label);
  form.reset();
  EXPECT_TRUE(native.isNull());
}

TEST_F(ControlsTest, ImageShowsTransparentPicture) {
  // Only pixel (1, 1) is set. The check on (0, 0) counts on a new bitmap being white, which is the
  // transparent colour chosen below.
  TBitmap picture(4, 4);
  picture.SetPixel(1, 1, clRed);
  picture.Transparent = true;
  picture.TransparentColor = clWhite;
  auto* image = new TImage(form.get());
  image->SetBounds(0, 0, 4, 4);
  image->SetPicture(picture);
  const QImage shown = static_cast<QLabel*>(NativeWidgetOf(image))->pixmap().toImage();
  EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0);
}

}  // namespace
