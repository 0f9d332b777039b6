// The user on the toolkit's widgets: mouse and key events as the toolkit
// delivers them, colours read from the form's window as it paints itself.
#include "tests/platform/user.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <utility>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/linux/native.h"

namespace user {

namespace {
// Gives the Qt widget behind a control, which stays owned by the backend.
QWidget* W(const TControl* control) { return NativeWidgetOf(control); }

// Items and clicks live on a scrolling widget's viewport.
QWidget* ClientOf(QWidget* widget) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) return area->viewport();
  // Other widgets are their own client area, so points go to them unshifted.
  return widget;
}

// Where the user's last action left the focus, for a window that lost its
// activation in between.
QPointer<QWidget> typingIn;

// Prefers the live focus and falls back to typingIn. The QPointer clears itself when its widget is
// destroyed, so the result can be null and callers must check it.
QWidget* TypingTarget() {
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  return typingIn;
}

Qt::Key QtKey(int vk) {
  // Letters are counted from A: 'C' is two past 'A' and gives Key_A + 2, which is Key_C.
  if (vk >= 'A' && vk <= 'Z') return Qt::Key(Qt::Key_A + (vk - 'A'));
  switch (vk) {
    case VkTab: return Qt::Key_Tab;
    case VkReturn: return Qt::Key_Return;
    case VkEscape: return Qt::Key_Escape;
    case VkPrior: return Qt::Key_PageUp;
    case VkNext: return Qt::Key_PageDown;
    case VkEnd: return Qt::Key_End;
    case VkHome: return Qt::Key_Home;
    case VkLeft: return Qt::Key_Left;
    case VkUp: return Qt::Key_Up;
    case VkRight: return Qt::Key_Right;
    case VkDown: return Qt::Key_Down;
  }
  // A code without a case above, such as a digit, ends here; a test that needs one has to add it
  // to the switch.
  return Qt::Key_unknown;
}

TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Grabs the whole window instead of the client alone, so that whatever shows through the control
// is in the picture; the point is therefore mapped to window coordinates first.
TColor PixelOf(QWidget* client, int x, int y) {
  QWidget* top = client->window();
  const QImage shot = top->grab().toImage();
  return FromQColor(shot.pixelColor(client->mapTo(top, QPoint(x, y))));
}

// Delivers the event at once, past the queue. button is the one that changed and held is what is
// down afterwards: Left and Left for a press, none and Left for a move, Left and none for a
// release.
void MouseTo(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}
}  // namespace

bool CanShowWindows() { return true; }

bool UpMovesTowardsTheMinimum() { return false; }

void Show(TForm* form) {
  form->Show();
  // Qt reports a focus widget only for an active window, so keys find no live target before this.
  QApplication::setActiveWindow(NativeWidgetOf(form));
  Pump();
}

void Pump() {
  // Several rounds let events posted by the handling of earlier ones be delivered too.
  for (int round = 0; round < 3; ++round) QTest::qWait(5);
}

bool PumpUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 2000); }

// The zero timer fires in whichever event loop runs next, so the caller queues the call first and
// opens the modal form afterwards.
void RunFromLoop(std::function<void()> call) { QTimer::singleShot(0, std::move(call)); }

void Focus(TControl* control) {
  QWidget* widget = W(control);
  QApplication::setActiveWindow(widget->window());
  widget->setFocus(Qt::OtherFocusReason);
  // Remembered before pumping, so that Key still has a target if the window loses its activation
  // meanwhile.
  typingIn = widget;
  Pump();
}

bool HasFocus(const TControl* control) { return W(control)->hasFocus(); }

// Tab focus is one bit of the policy: StrongFocus contains it, ClickFocus does not.
bool TakesTabFocus(const TControl* control) { return (W(control)->focusPolicy() & Qt::TabFocus) != 0; }

void ClickAt(TControl* control, int x, int y) {
  QTest::mouseClick(ClientOf(W(control)), Qt::LeftButton, {}, QPoint(x, y));
  Pump();
}

void Click(TControl* control) { ClickAt(control, control->Width() / 2, control->Height() / 2); }

void Key(int vk, bool shift) {
  QWidget* target = TypingTarget();
  if (!target) return;
  QTest::keyClick(target, QtKey(vk), shift ? Qt::ShiftModifier : Qt::NoModifier);
  Pump();
  // Tab or a handler may have moved the focus; with no live focus the older target is kept.
  if (QWidget* focus = QApplication::focusWidget()) typingIn = focus;
}

void DragThumb(TScrollBar* control, int dx) {
  auto* bar = static_cast<QScrollBar*>(W(control));
  // Only the style knows where it draws the thumb, and it works that out from the range, position
  // and page step, so the option has to carry the bar's own values.
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  const QPoint thumb =
      bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
  MouseTo(bar, QEvent::MouseButtonPress, thumb, Qt::LeftButton, Qt::LeftButton);
  // Two moves make the drag gradual: a dx of 25 goes to 12 and then to 25. Only x changes, so this
  // suits a horizontal bar.
  MouseTo(bar, QEvent::MouseMove, thumb + QPoint(dx / 2, 0), Qt::NoButton, Qt::LeftButton);
  MouseTo(bar, QEvent::MouseMove, thumb + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
  MouseTo(bar, QEvent::MouseButtonRelease, thumb + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
  Pump();
}

void PaintNow(TControl* control) {
  // The picture is thrown away; rendering it is what makes the widget paint immediately.
  W(control)->grab();
  Pump();
}

TColor PixelAt(TControl* control, int x, int y) { return PixelOf(ClientOf(W(control)), x, y); }

TColor SelectionColour(const TControl* list) { return FromQColor(W(list)->palette().color(QPalette::Highlight)); }

void OpenDropDown(TComboBox* box) {
  static_cast<QComboBox*>(W(box))->showPopup();
  Pump();
}

// The view exists while the list is closed as well, so its visibility is what tells.
bool DropDownOpen(TComboBox* box) { return static_cast<QComboBox*>(W(box))->view()->isVisible(); }

void ClickDroppedAt(TComboBox* box, int x, int y) {
  QAbstractItemView* view = static_cast<QComboBox*>(W(box))->view();
  // The opened list takes no release that comes within a double click's
  // time of its opening: the release of the click that opened it.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, y));
  Pump();
}

void PaintDropped(TComboBox* box) {
  static_cast<QComboBox*>(W(box))->view()->viewport()->grab();
  Pump();
}

}  // namespace user
