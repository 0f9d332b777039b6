#include "platform/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <map>

#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/cursorshape.h"
#include "platform/menu.h"
#include "platform/qtconvert.h"
#include "platform/winconst.h"

namespace {

std::map<HWND, TForm*>& FormsByHandle() {
  static std::map<HWND, TForm*> forms;
  return forms;
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
  TShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= 1;
  if (modifiers & Qt::AltModifier) shift |= 2;
  if (modifiers & Qt::ControlModifier) shift |= 4;
  return shift;
}

TMouseButton ButtonOf(Qt::MouseButton button) {
  if (button == Qt::RightButton) return TMouseButton::mbRight;
  if (button == Qt::MiddleButton) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}

int KeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Space: return 32;
    case Qt::Key_F1: return 112;
    default: return qtKey >= 0x20 && qtKey < 0x7F ? qtKey : 0;
  }
}

// A window canvas: inside a paint event it draws through the event's
// painter; outside one it only marks the area for repainting.
class WindowCanvas final : public TCanvas {
 public:
  explicit WindowCanvas(QWidget* widget) : widget_(widget) {}
  QPainter* active = nullptr;
  TRect activeArea;  // what the paint event repaints

 protected:
  std::unique_ptr<PaintScope> Begin() override {
    if (!active) {
      widget_->update();
      return nullptr;
    }
    return std::make_unique<Borrowed>(active, activeArea);
  }

 private:
  class Borrowed final : public PaintScope {
   public:
    Borrowed(QPainter* p, const TRect& area) : p_(p), area_(area) {}
    QPainter* Painter() override { return p_; }
    TRect Changeable(const TRect& r) const override {
      return TRect{std::max(r.Left, area_.Left), std::max(r.Top, area_.Top), std::min(r.Right, area_.Right),
                   std::min(r.Bottom, area_.Bottom)};
    }

   private:
    QPainter* p_;
    TRect area_;
  };
  QWidget* widget_;
};

}  // namespace

class FormWidget : public QWidget {
 public:
  explicit FormWidget(TForm* owner) : owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  QEventLoop* modalLoop = nullptr;
  void DropNativeWindow() { destroy(true, true); }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter painter(this);
    auto* canvas = static_cast<WindowCanvas*>(&owner_->Canvas());
    canvas->active = &painter;
    // Rectangle by rectangle: a repaint of a few thin bands must not copy
    // the whole box around them.
    for (const QRect& area : e->region()) {
      canvas->activeArea = TRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
      try {
        if (owner_->OnPaint) owner_->OnPaint(owner_);
        else painter.fillRect(area, ToQColor(owner_->colour_));
      } catch (...) {
      }
    }
    canvas->active = nullptr;
  }
  void mousePressEvent(QMouseEvent* e) override {
    QPoint p = e->position().toPoint();
    if (owner_->OnMouseDown) owner_->OnMouseDown(owner_, ButtonOf(e->button()), ShiftOf(e->modifiers()), p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPoint p = e->position().toPoint();
    if (owner_->OnMouseUp) owner_->OnMouseUp(owner_, ButtonOf(e->button()), ShiftOf(e->modifiers()), p.x(), p.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QPoint p = e->position().toPoint();
    if (owner_->OnMouseMove) owner_->OnMouseMove(owner_, ShiftOf(e->modifiers()), p.x(), p.y());
  }
  void contextMenuEvent(QContextMenuEvent*) override {
    if (owner_->PopupMenu && owner_->PopupMenu->OnPopup) owner_->PopupMenu->OnPopup(owner_->PopupMenu);
  }
  void keyPressEvent(QKeyEvent* e) override {
    int key = KeyOf(e->key());
    // With key preview the filter has shown this key to the form already.
    if (owner_->OnKeyDown && !owner_->keyPreview_) owner_->OnKeyDown(owner_, key, ShiftOf(e->modifiers()));
    if (key == 0) e->accept();
    else QWidget::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    owner_->Close();
  }
  void showEvent(QShowEvent*) override {
    if (owner_->OnShow) owner_->OnShow(owner_);
  }
  void hideEvent(QHideEvent*) override {
    if (modalLoop) modalLoop->quit();
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::WindowActivate && owner_->OnActivate) owner_->OnActivate(owner_);
    const bool handled = QWidget::event(e);
    if (owner_->iconify_ == TForm::TIconify::WhenMapped && isVisible() && windowHandle() &&
        windowHandle()->isExposed())
      owner_->ShowMinimized();
    return handled;
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || owner_->ownChange_) return;
    using TIconify = TForm::TIconify;
    if (owner_->iconify_ == TIconify::WhenMapped) return;
    // Between asking for the iconify and the window manager doing it, a
    // window just mapped is reported normal: not a restore by the user.
    if (owner_->iconify_ == TIconify::Asked) {
      if (!isMinimized()) return;
      owner_->iconify_ = TIconify::None;
    }
    Application()->FormStateChanged(owner_);
  }

 private:
  TForm* owner_;
};

// Shows the form every key pressed in it before the control with the focus
// gets it.
class KeyPreviewFilter : public QObject {
 public:
  explicit KeyPreviewFilter(TForm* form) : form_(form) { qApp->installEventFilter(this); }
  ~KeyPreviewFilter() override {
    if (qApp) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* e) override {
    if (e->type() == QEvent::KeyRelease) {
      last_ = nullptr;
      return false;
    }
    if (e->type() != QEvent::KeyPress || !object->isWidgetType()) return false;
    auto* receiver = static_cast<QWidget*>(object);
    if (receiver->window() != form_->NativeWidget()) return false;
    // A key that a control ignores travels on to its parents as the same
    // event; the form previews it only on its first delivery.
    if (e == last_ && lastReceiver_ && lastReceiver_ != receiver && receiver->isAncestorOf(lastReceiver_)) {
      lastReceiver_ = receiver;
      return false;
    }
    last_ = e;
    lastReceiver_ = receiver;
    if (!form_->OnKeyDown) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const int original = KeyOf(k->key());
    int key = original;
    try {
      form_->OnKeyDown(form_, key, ShiftOf(k->modifiers()));
    } catch (...) {
    }
    return original != 0 && key == 0;
  }

 private:
  TForm* form_;
  const QEvent* last_ = nullptr;
  QPointer<QWidget> lastReceiver_;
};

TForm::TForm() {
  widget_ = new FormWidget(this);
  canvas_ = std::make_unique<WindowCanvas>(widget_);
  handle_ = AllocateHWnd({});
  FormsByHandle()[handle_] = this;
  Application()->AddForm(this);
  ApplyFlags();
}

TForm::~TForm() {
  keyFilter_.reset();
  Application()->RemoveForm(this);
  FormsByHandle().erase(handle_);
  DeallocateHWnd(handle_);
  delete widget_;
}

TForm* TForm::FromHandle(HWND wnd) {
  auto it = FormsByHandle().find(wnd);
  return it == FormsByHandle().end() ? nullptr : it->second;
}

void TForm::Show() {
  // A window that has been mapped before gets a fresh native window: mapped
  // again while the window manager is still withdrawing the old one, the
  // new map request can be taken for the old window and dropped, leaving
  // the window unmapped for good (a quick show, hide, show, as at start-up,
  // on a busy desktop). A fresh window has no past for it to confuse.
  const bool fresh = !widget_->isVisible() && mappedOnce_ && widget_->testAttribute(Qt::WA_WState_Created);
  const Qt::WindowStates wanted = widget_->windowState();
  ownChange_ = true;
  if (fresh) widget_->DropNativeWindow();
  if (holding_) {
    holding_ = false;
    widget_->setGeometry(held_.Left, held_.Top, held_.Width(), held_.Height());
  }
  widget_->show();
  // The new native window takes neither the title nor the state along.
  if (QWindow* window = widget_->windowHandle(); window && window->title() != widget_->windowTitle())
    window->setTitle(widget_->windowTitle());
  if (fresh && widget_->windowState() != wanted) widget_->setWindowState(wanted);
  ownChange_ = false;
  mappedOnce_ = true;
}

void TForm::Hide() {
  iconify_ = TIconify::None;
  // The bounds of a hidden window are the program's: the window manager's
  // late answers about the old window (a position it chose while the
  // window was shown off-screen) must not move it.
  if (widget_->isVisible() && !holding_) {
    const QRect g = widget_->geometry();
    held_ = TRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    holding_ = true;
  }
  widget_->hide();
}
bool TForm::Visible() const { return widget_->isVisible(); }

void TForm::ShowMinimized() {
  if (widget_->isVisible()) {
    // Just mapped for this, the window is reported normal once before the
    // window manager iconifies it; that report is no restore by the user.
    // It comes at once, so the wait for it ends after a second at most.
    if (iconify_ == TIconify::WhenMapped) {
      iconify_ = TIconify::Asked;
      QTimer::singleShot(1000, widget_, [this] {
        if (iconify_ == TIconify::Asked) iconify_ = TIconify::None;
      });
    }
    ownChange_ = true;
    widget_->setWindowState((widget_->windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
    ownChange_ = false;
    return;
  }
  // A hidden window is mapped first and iconified once the window manager
  // has mapped it: asked for earlier, the window manager maps it normal
  // all the same.
  ownChange_ = true;
  widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
  ownChange_ = false;
  iconify_ = TIconify::WhenMapped;
  Show();
  if (QWindow* window = widget_->windowHandle(); !window || window->isExposed()) ShowMinimized();
}

void TForm::ShowNormal() {
  iconify_ = TIconify::None;
  ownChange_ = true;
  widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
  ownChange_ = false;
  Show();
}

bool TForm::Minimized() const { return iconify_ != TIconify::None || widget_->isMinimized(); }

void TForm::BringToFront() {
  Show();
  widget_->raise();
  widget_->activateWindow();
}

int TForm::ShowModal() {
  ModalResult = 0;
  widget_->setWindowModality(Qt::ApplicationModal);
  Show();
  QEventLoop loop;
  widget_->modalLoop = &loop;
  if (widget_->isVisible()) loop.exec();
  widget_->modalLoop = nullptr;
  widget_->hide();
  widget_->setWindowModality(Qt::NonModal);
  return ModalResult;
}

bool TForm::Modal() const { return widget_->modalLoop != nullptr; }

int TForm::Left() const { return holding_ ? held_.Left : widget_->x(); }
int TForm::Top() const { return holding_ ? held_.Top : widget_->y(); }
int TForm::Width() const { return holding_ ? held_.Width() : widget_->width(); }
int TForm::Height() const { return holding_ ? held_.Height() : widget_->height(); }

void TForm::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (borderStyle_ == bsSingle) widget_->setFixedSize(width, height);
  if (holding_) held_ = TRect{left, top, left + width, top + height};
  widget_->setGeometry(left, top, width, height);
}

void TForm::ApplyFlags() {
  Qt::WindowFlags flags = Qt::Window;
  if (borderless_) flags |= Qt::FramelessWindowHint;
  if (style_ == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (skipTaskbar_) flags |= Qt::Tool;
  if (borderStyle_ == bsSingle && !borderless_)
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  bool visible = widget_->isVisible();
  QRect geometry = holding_ ? QRect(held_.Left, held_.Top, held_.Width(), held_.Height()) : widget_->geometry();
  widget_->setWindowFlags(flags);
  widget_->setGeometry(geometry);
  if (visible) widget_->show();
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  if (style == bsSingle) {
    widget_->setFixedSize(widget_->size());
  } else {
    widget_->setMinimumSize(0, 0);
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  ApplyFlags();
}

void TForm::SetKeyPreview(bool preview) {
  keyPreview_ = preview;
  if (preview && !keyFilter_) keyFilter_ = std::make_unique<KeyPreviewFilter>(this);
  if (!preview) keyFilter_.reset();
}

void TForm::SetSkipTaskbar(bool skip) {
  if (skip == skipTaskbar_) return;
  skipTaskbar_ = skip;
  ApplyFlags();
}

void TForm::SetCursor(int cursor) {
  cursor_ = cursor;
  widget_->setCursor(CursorShape(cursor));
}

void TForm::SetColor(TColor colour) { colour_ = colour; }

TFont TForm::Font() const { return FromQFont(widget_->font(), FromQColor(widget_->palette().color(QPalette::WindowText))); }

void TForm::SetFont(const TFont& font) {
  widget_->setFont(ToQFont(font));
  SetTextColour(widget_, font.Color);
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  // Window lists and taskbars name a window without a caption of its own
  // (the clock) after the application.
  widget_->setWindowTitle(QString::fromStdString(caption.empty() ? Application()->Title : caption));
}

void TForm::SetWindowRgn(const TRegion& region, bool redraw) {
  region_ = region;
  const TRect& b = region.Box;
  if (region.Ellipse) widget_->setMask(QRegion(b.Left, b.Top, b.Width(), b.Height(), QRegion::Ellipse));
  else widget_->setMask(QRegion(b.Left, b.Top, b.Width(), b.Height()));
  if (redraw) widget_->update();
}

bool TForm::ShapeContains(int x, int y) const {
  QRegion mask = widget_->mask();
  return mask.isEmpty() ? widget_->rect().contains(x, y) : mask.contains(QPoint(x, y));
}

TCanvas& TForm::Canvas() { return *canvas_; }
void TForm::Invalidate() { widget_->update(); }
void TForm::InvalidateRect(const TRect& r) { widget_->update(r.Left, r.Top, r.Width(), r.Height()); }
void TForm::Update() { widget_->repaint(); }

QWidget* TForm::NativeWidget() const { return widget_; }
