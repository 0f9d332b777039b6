// TForm as a top-level QWidget. On X the requested state (shown, iconic,
// place) is brought to the window once the event loop runs, WM_STATE is
// read back through xwindow.h, and stay-on-top and the taskbar entry are
// window-manager states, not new windows.
#include "platform/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/linux/cursorshape.h"
#include "platform/linux/native.h"
#include "platform/linux/painter.h"
#include "platform/linux/qtconvert.h"
#include "platform/linux/xwindow.h"
#include "platform/menu.h"
#include "platform/winconst.h"

namespace {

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
  std::unique_ptr<Native> Begin() override {
    if (!active) {
      widget_->update();
      return nullptr;
    }
    return std::make_unique<Borrowed>(active, activeArea);
  }

 private:
  class Borrowed final : public TCanvas::Native {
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

// The native side of a form. What the program asked for (shown, iconic,
// place) is kept apart from what the native window is; on X the two are
// brought together once the event loop runs, so that a start that shows,
// hides, restyles and shows again maps the window once, in its final state.
class TForm::Native : public QWidget {
 public:
  explicit Native(TForm* owner) : owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    answer_.setSingleShot(true);
    answer_.setInterval(1000);
    QObject::connect(&answer_, &QTimer::timeout, this, [this] { FollowAnswer(); });
  }
  ~Native() override {
    if (listened_) xwindow::StopListening(listened_);
  }
  QEventLoop* modalLoop = nullptr;
  std::unique_ptr<QObject> keyFilter;

  bool shown = false;
  bool iconic = false;
  QRect place;
  bool nativeShown = false;
  bool nativeIconic = false;
  bool ownChange = false;
  bool raiseWanted = false;

  // On X every change waits for the event loop; elsewhere (the offscreen
  // platform of the tests) it is made at once.
  void QueueSync() {
    if (!xwindow::Available()) {
      Sync();
      return;
    }
    if (syncQueued_) return;
    syncQueued_ = true;
    QTimer::singleShot(0, this, [this] { Sync(); });
  }

  void Sync() {
    syncQueued_ = false;
    if (!shown) {
      if (!nativeShown) return;
      nativeShown = nativeIconic = false;
      answer_.stop();
      ownChange = true;
      hide();
      ownChange = false;
      withdrawing_ = xwindow::Available();
      return;
    }
    if (!nativeShown) {
      // Mapped again before the window manager has taken the last withdraw
      // in, the map can be taken for the old window and dropped.
      if (withdrawing_ && xwindow::StateOf(Window()) != xwindow::WmState::None && withdrawWaits_ < 100) {
        ++withdrawWaits_;
        syncQueued_ = true;
        QTimer::singleShot(20, this, [this] { Sync(); });
        return;
      }
      withdrawing_ = false;
      withdrawWaits_ = 0;
      Map();
    } else if (iconic != nativeIconic) {
      nativeIconic = iconic;
      ownChange = true;
      setWindowState(iconic ? (windowState() & ~Qt::WindowActive) | Qt::WindowMinimized
                            : windowState() & ~Qt::WindowMinimized);
      ownChange = false;
      if (xwindow::Available()) answer_.start();
    }
    if (raiseWanted && !iconic) {
      raiseWanted = false;
      raise();
      activateWindow();
    }
  }

  // A frameless window asks for one size only (a tiling window manager
  // floats such a window at that size). Asked of the native window, not of
  // the widget: a size forced on the window anyway reaches the widget, which
  // then shows its picture at its own size in the middle.
  void FixNativeSize() {
    QWindow* handle = windowHandle();
    if (!owner_->borderless_ || !handle) return;
    handle->setMinimumSize(place.size());
    handle->setMaximumSize(place.size());
  }

  // Everything the window manager reads at the map is in place before it.
  void Map() {
    PrepareSoftEdge();
    const xwindow::Window window = Window();
    if (composited_) ApplyMask();
    FixNativeSize();
    ownChange = true;
    setGeometry(place);
    setWindowState(iconic ? Qt::WindowMinimized : Qt::WindowNoState);
    if (window != listened_) {
      if (listened_) xwindow::StopListening(listened_);
      listened_ = window;
      xwindow::Listen(window, {[this](int x, int y) { Configured(x, y); }, [this] { WmStateChanged(); }});
    }
    xwindow::WriteStates(window, Wanted());
    statesNow_ = Wanted();
    xwindow::WriteInitialState(window, iconic);
    show();
    ownChange = false;
    nativeShown = true;
    nativeIconic = iconic;
    if (QWindow* handle = windowHandle(); handle && handle->title() != windowTitle()) handle->setTitle(windowTitle());
    // A window manager may map an iconic start normal, or have none to
    // iconify it, or still report the window's last state: the answer
    // decides.
    if (xwindow::Available()) answer_.start();
  }

  Qt::MouseButton Pressed() const { return pressed_; }

  xwindow::States Wanted() const { return {owner_->skipTaskbar_, owner_->style_ == fsStayOnTop}; }

  // The taskbar entry and stay-on-top of a window made already: on the
  // mapped window by messages to the window manager, no new window.
  void ApplyStates() {
    if (!testAttribute(Qt::WA_WState_Created) || Wanted() == statesNow_) return;
    if (nativeShown) xwindow::SendStates(Window(), statesNow_, Wanted());
    else xwindow::WriteStates(Window(), Wanted());
    statesNow_ = Wanted();
  }

  // Once the window manager has the window: the states it shows are the
  // ones asked for, whatever raced with the map.
  void EnsureStates() {
    const xwindow::States have = xwindow::ReadStates(Window());
    if (have != Wanted()) xwindow::SendStates(Window(), have, Wanted());
    statesNow_ = Wanted();
  }

  // The window is not on the screen, though it should be: a window manager
  // lost it, or never took its map. Withdrawn and mapped anew.
  void MapAgainIfLost() {
    if (!shown || iconic || !nativeShown || !xwindow::Available()) return;
    const xwindow::Window window = Window();
    if (xwindow::Viewable(window) || xwindow::StateOf(window) == xwindow::WmState::Iconic) return;
    nativeShown = false;
    ownChange = true;
    hide();
    ownChange = false;
    withdrawing_ = true;
    QueueSync();
  }

  // Where a window forced to another size than its own shows its picture.
  QPoint Offset() const {
    if (!owner_->borderless_ || size() == place.size()) return {};
    return {(width() - place.width()) / 2, (height() - place.height()) / 2};
  }

  // The region in the widget's coordinates, or in the server's pixels.
  QRegion Shape(qreal ratio = 1) const {
    const TRect& b = owner_->region_.Box;
    const QRect box(qRound(b.Left * ratio), qRound(b.Top * ratio), qRound(b.Width() * ratio),
                    qRound(b.Height() * ratio));
    const QPoint offset(qRound(Offset().x() * ratio), qRound(Offset().y() * ratio));
    return QRegion(box, owner_->region_.Ellipse ? QRegion::Ellipse : QRegion::Rectangle).translated(offset);
  }

  void ApplyMask() {
    const TRect& b = owner_->region_.Box;
    if (b.Width() <= 0 || b.Height() <= 0) return;
    if (composited_) {
      // The compositor shows the soft edge; the shape only takes clicks.
      clearMask();
      std::vector<xwindow::Box> boxes;
      for (const QRect& r : Shape(devicePixelRatioF())) boxes.push_back({r.x(), r.y(), r.width(), r.height()});
      xwindow::SetInputShape(Window(), boxes);
      inputShaped_ = true;
      return;
    }
    setMask(Shape());
    if (inputShaped_) xwindow::SetInputShape(Window(), {});
    inputShaped_ = false;
  }

  // A window that is to have a soft edge gets an alpha channel, which the
  // toolkit can give it only when it makes the native window: so before
  // the one map, also while no compositor runs, for one that starts later.
  void PrepareSoftEdge() {
    if (testAttribute(Qt::WA_WState_Created) || !owner_->softEdge_ || !owner_->borderless_ || !xwindow::Available())
      return;
    xwindow::WatchCompositor([this](bool runs) { CompositorChanged(runs); });
    setAttribute(Qt::WA_TranslucentBackground);
    translucent_ = true;
    composited_ = xwindow::CompositorRuns();
  }

  // Without a compositor the server shows the alpha channel's colours as
  // they stand: the window is drawn opaque and cut by the hard shape, the
  // same pixels a window without an alpha channel shows.
  void CompositorChanged(bool runs) {
    const bool now = translucent_ && runs;
    if (now == composited_) return;
    composited_ = now;
    // The pixels outside the ellipse are transparent before the hard shape
    // stops hiding them, and opaque again only after it hides them.
    if (now) repaint();
    ApplyMask();
    if (!now) update();
  }

  // The part of each pixel inside the region, as alpha, at the server's
  // pixels: the soft edge is one of them wide.
  const QImage& EdgeAlpha() {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qRound(place.width() * ratio), qRound(place.height() * ratio));
    const TRect& b = owner_->region_.Box;
    const QRectF box(b.Left, b.Top, b.Width(), b.Height());
    if (edgeAlpha_.size() != pixels || edgeAlpha_.devicePixelRatio() != ratio || edgeBox_ != box) {
      edgeAlpha_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
      edgeAlpha_.setDevicePixelRatio(ratio);
      edgeAlpha_.fill(Qt::transparent);
      QPainter p(&edgeAlpha_);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::black);
      if (owner_->region_.Ellipse) p.drawEllipse(box);
      else p.drawRect(box);
      edgeBox_ = box;
    }
    return edgeAlpha_;
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter painter(this);
    const QPoint offset = Offset();
    if (!offset.isNull()) {
      painter.fillRect(rect(), ToQColor(owner_->colour_));
      painter.translate(offset);
    }
    auto* canvas = static_cast<WindowCanvas*>(&owner_->Canvas());
    canvas->active = &painter;
    // Rectangle by rectangle: a repaint of a few thin bands must not copy
    // the whole box around them.
    for (const QRect& widgetArea : e->region()) {
      const QRect area = widgetArea.translated(-offset).intersected(QRect(QPoint(), place.size()));
      if (area.isEmpty()) continue;
      canvas->activeArea = TRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
      try {
        if (owner_->OnPaint) owner_->OnPaint(owner_);
        else painter.fillRect(area, ToQColor(owner_->colour_));
      } catch (...) {
      }
    }
    canvas->active = nullptr;
    if (composited_) {
      painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      painter.drawImage(QPointF(0, 0), EdgeAlpha());
    }
  }
  void resizeEvent(QResizeEvent*) override {
    if (!owner_->borderless_) return;
    ApplyMask();
    // Asked once for each size forced on it: a tiling window manager that
    // refuses would answer every request with the same size again.
    if (size() != place.size() && size() != refused_) {
      refused_ = size();
      QTimer::singleShot(0, this, [this] {
        const qreal ratio = devicePixelRatioF();
        if (size() != place.size())
          xwindow::RequestSize(Window(), qRound(place.width() * ratio), qRound(place.height() * ratio));
      });
    } else if (size() == place.size()) {
      refused_ = QSize();
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    QPoint p = e->position().toPoint() - Offset();
    pressed_ = e->button();
    if (owner_->OnMouseDown) owner_->OnMouseDown(owner_, ButtonOf(e->button()), ShiftOf(e->modifiers()), p.x(), p.y());
    pressed_ = Qt::NoButton;
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPoint p = e->position().toPoint() - Offset();
    if (owner_->OnMouseUp) owner_->OnMouseUp(owner_, ButtonOf(e->button()), ShiftOf(e->modifiers()), p.x(), p.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QPoint p = e->position().toPoint() - Offset();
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
    return QWidget::event(e);
  }
  // Off X the toolkit's report is all there is of the window's state; on X
  // WM_STATE is read (WmStateChanged), which also tells an answer from an
  // old report.
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || ownChange || !nativeShown || xwindow::Available()) return;
    if (isMinimized() == nativeIconic) return;
    nativeIconic = iconic = isMinimized();
    Application()->FormStateChanged(owner_);
  }
 private:
  xwindow::Window Window() { return xwindow::Window(winId()); }

  // Iconified or restored by the window manager (a taskbar, a key, a
  // window list), or its answer to a request of ours.
  void WmStateChanged() {
    if (!nativeShown) return;
    const xwindow::WmState state = xwindow::StateOf(Window());
    if (state == xwindow::WmState::None) return;
    const bool really = state == xwindow::WmState::Iconic;
    EnsureStates();
    if (answer_.isActive()) {
      // While a request of ours waits, a contrary state is old news.
      if (really == nativeIconic) answer_.stop();
      return;
    }
    if (really == nativeIconic) return;
    nativeIconic = iconic = really;
    Application()->FormStateChanged(owner_);
  }

  // The window manager's answer to an iconify or a de-iconify: what
  // WM_STATE says counts, also when the request was ignored (no window
  // manager, or a compositor that keeps every window shown).
  void FollowAnswer() {
    if (!nativeShown) return;
    EnsureStates();
    const bool really = xwindow::StateOf(Window()) == xwindow::WmState::Iconic;
    if (really == nativeIconic) return;
    nativeIconic = iconic = really;
    ownChange = true;
    setWindowState(really ? windowState() | Qt::WindowMinimized : windowState() & ~Qt::WindowMinimized);
    ownChange = false;
    Application()->FormStateChanged(owner_);
  }

  // A place the window manager gave the window (a move of its own, a drag
  // it ran, a place it chose at the map) is the form's place from now on.
  void Configured(int x, int y) {
    if (!nativeShown || nativeIconic || !owner_->borderless_) return;
    // The server counts device pixels; the form's place is in the toolkit's.
    const qreal ratio = devicePixelRatioF();
    const QPoint at(qRound(x / ratio), qRound(y / ratio));
    if (at != place.topLeft()) place.moveTo(at);
  }

  TForm* owner_;
  QTimer answer_;
  bool syncQueued_ = false;
  bool withdrawing_ = false;
  int withdrawWaits_ = 0;
  xwindow::Window listened_ = 0;
  xwindow::States statesNow_;
  QSize refused_;
  Qt::MouseButton pressed_ = Qt::NoButton;
  bool translucent_ = false;
  bool composited_ = false;
  bool inputShaped_ = false;
  QImage edgeAlpha_;
  QRectF edgeBox_;
};

// Shows the form every key pressed in it before the control with the focus
// gets it.
class KeyPreviewFilter : public QObject {
 public:
  KeyPreviewFilter(TForm* form, QWidget* window) : form_(form), window_(window) { qApp->installEventFilter(this); }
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
    if (receiver->window() != window_) return false;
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
  QWidget* window_;
  const QEvent* last_ = nullptr;
  QPointer<QWidget> lastReceiver_;
};

TForm::TForm() {
  native_ = new Native(this);
  canvas_ = std::make_unique<WindowCanvas>(native_);
  Register();
  native_->place = native_->geometry();
  ApplyFlags();
}

TForm::~TForm() {
  native_->keyFilter.reset();
  Unregister();
  delete native_;
}

void TForm::Show() {
  native_->shown = true;
  native_->QueueSync();
}

void TForm::Hide() {
  native_->shown = false;
  native_->iconic = false;
  native_->raiseWanted = false;
  if (native_->modalLoop) native_->modalLoop->quit();
  native_->QueueSync();
}

bool TForm::Visible() const { return native_->shown; }

void TForm::ShowMinimized() {
  native_->shown = true;
  native_->iconic = true;
  native_->raiseWanted = false;
  native_->QueueSync();
}

void TForm::ShowNormal() {
  native_->shown = true;
  native_->iconic = false;
  native_->QueueSync();
}

bool TForm::Minimized() const { return native_->iconic; }

void TForm::BringToFront() {
  native_->MapAgainIfLost();
  native_->raiseWanted = true;
  Show();
}

bool TForm::StartSystemMove() {
  QWindow* window = native_->windowHandle();
  // Only from a press of the left button, the one a window manager's move
  // follows; and only where one runs that can.
  if (!window || native_->Pressed() != Qt::LeftButton || !native_->nativeShown || !xwindow::WindowManagerMoves())
    return false;
  return window->startSystemMove();
}

int TForm::ShowModal() {
  ModalResult = 0;
  native_->setWindowModality(Qt::ApplicationModal);
  Show();
  QEventLoop loop;
  native_->modalLoop = &loop;
  if (native_->shown) loop.exec();
  native_->modalLoop = nullptr;
  Hide();
  native_->Sync();
  native_->setWindowModality(Qt::NonModal);
  return ModalResult;
}

bool TForm::Modal() const { return native_->modalLoop != nullptr; }

// A framed window's place is its frame's, as the toolkit tracks it; a
// frameless one's is the place the program gave it or the window manager
// really moved it to, never the toolkit's idea of it after a reparent.
int TForm::Left() const { return native_->nativeShown && !borderless_ ? native_->x() : native_->place.x(); }
int TForm::Top() const { return native_->nativeShown && !borderless_ ? native_->y() : native_->place.y(); }
int TForm::Width() const { return native_->place.width(); }
int TForm::Height() const { return native_->place.height(); }

void TForm::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  // Fixed: a tiling window manager floats a window whose smallest and
  // largest sizes are one, at that size.
  if (borderStyle_ == bsSingle) native_->setFixedSize(width, height);
  const QRect wanted(left, top, width, height);
  if (wanted == native_->place && (!native_->nativeShown || native_->geometry() == wanted)) return;
  native_->place = wanted;
  native_->ownChange = true;
  native_->FixNativeSize();
  native_->setGeometry(wanted);
  native_->ownChange = false;
}

void TForm::ApplyFlags() {
  // Stay-on-top and the taskbar entry are states of the window, not flags:
  // a change of either flag would make a new native window.
  Qt::WindowFlags flags = Qt::Window;
  if (borderless_) flags |= Qt::FramelessWindowHint;
  if (borderStyle_ == bsSingle && !borderless_)
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (native_->windowFlags() != flags) {
    const bool wasShown = native_->nativeShown;
    native_->ownChange = true;
    native_->setWindowFlags(flags);
    native_->setGeometry(native_->place);
    native_->ownChange = false;
    if (wasShown) {
      native_->nativeShown = native_->nativeIconic = false;
      native_->QueueSync();
    }
  }
  native_->ApplyStates();
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  if (style == bsSingle) {
    native_->setFixedSize(native_->place.size());
  } else if (!borderless_) {
    native_->setMinimumSize(0, 0);
    native_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  ApplyFlags();
}

void TForm::SetKeyPreview(bool preview) {
  keyPreview_ = preview;
  if (preview && !native_->keyFilter) native_->keyFilter = std::make_unique<KeyPreviewFilter>(this, native_);
  if (!preview) native_->keyFilter.reset();
}

void TForm::SetSkipTaskbar(bool skip) {
  if (skip == skipTaskbar_) return;
  skipTaskbar_ = skip;
  native_->ApplyStates();
}

void TForm::SetCursor(int cursor) {
  cursor_ = cursor;
  native_->setCursor(CursorShape(cursor));
}

void TForm::SetColor(TColor colour) { colour_ = colour; }

TFont TForm::Font() const { return FromQFont(native_->font(), FromQColor(native_->palette().color(QPalette::WindowText))); }

void TForm::SetFont(const TFont& font) {
  native_->setFont(ToQFont(font));
  SetTextColour(native_, font.Color);
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  // Window lists and taskbars name a window without a caption of its own
  // (the clock) after the application.
  native_->setWindowTitle(QString::fromStdString(caption.empty() ? Application()->Title : caption));
}

void TForm::SetWindowRgn(const TRegion& region, bool redraw) {
  region_ = region;
  native_->ApplyMask();
  if (redraw) native_->update();
}

bool TForm::ShapeContains(int x, int y) const {
  const TRect& b = region_.Box;
  const QPoint at = QPoint(x, y) + native_->Offset();
  return b.Width() <= 0 || b.Height() <= 0 ? QRect(QPoint(), native_->place.size()).contains(x, y)
                                           : native_->Shape().contains(at);
}

TCanvas& TForm::Canvas() { return *canvas_; }
void TForm::Invalidate() { native_->update(); }
void TForm::InvalidateRect(const TRect& r) {
  const QPoint offset = native_->Offset();
  native_->update(r.Left + offset.x(), r.Top + offset.y(), r.Width(), r.Height());
}
void TForm::Update() { native_->repaint(); }

QWidget* NativeWidgetOf(const TForm* form) { return form ? &form->Backend() : nullptr; }

double TForm::PixelRatio() const { return native_->devicePixelRatioF(); }
