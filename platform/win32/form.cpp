// TForm as a top-level system window; without a display the form keeps
// its state alone, so that the program's logic runs. A change of the
// stay-on-top style makes a new window, and so does a change of the
// system's composition for a form with a soft edge.
#include "platform/form.h"

#include <map>
#include <vector>

#include "platform/application.h"
#include "platform/menu.h"
#include "platform/screencursor.h"
#include "platform/win32/cursors.h"
#include "platform/win32/native.h"
#include "platform/win32/system/devicepixels.h"
#include "platform/win32/system/nativewindow.h"
#include "platform/win32/windowcanvas.h"
#include "platform/winconst.h"

namespace {

std::map<win32::NativeWindow, TForm*>& FormsByWindow() {
  static std::map<win32::NativeWindow, TForm*> forms;
  return forms;
}

// Inside the ellipse through the box's pixel centres, in integers: the
// shape when there is no system window to ask.
bool RegionContains(const TRegion& region, int width, int height, int x, int y) {
  const TRect& b = region.Box;
  if (b.Width() <= 0 || b.Height() <= 0) return x >= 0 && y >= 0 && x < width && y < height;
  if (!region.Ellipse) return x >= b.Left && y >= b.Top && x < b.Right && y < b.Bottom;
  const long long rx = b.Width(), ry = b.Height();
  const long long dx = 2LL * (x - b.Left) + 1 - rx, dy = 2LL * (y - b.Top) + 1 - ry;
  return dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
}

TMouseButton ButtonOf(win32::MouseButton button) {
  switch (button) {
    case win32::MouseButton::Right: return TMouseButton::mbRight;
    case win32::MouseButton::Middle: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
  }
}

// The window's canvas: inside WM_PAINT it draws on the window; outside it,
// a draw asks for a repaint of the window.
class WindowCanvas final : public TCanvas {
 public:
  win32::NativeWindow window = nullptr;
  win32::NativeDc dc = nullptr;  // while painting
  TRect area;

 protected:
  std::unique_ptr<Native> Begin() override {
    if (!dc) {
      win32::InvalidateNative(window, nullptr);
      return nullptr;
    }
    return std::make_unique<Native>(dc, area);
  }
};

}  // namespace

// A form's state (visible, bounds, flags, region) and its system window,
// which follows it. Without a display there is no system window and the
// state alone lets the program's logic run. The bounds are the program's:
// the outer left and top, and the client size.
class TForm::Native final : public win32::WindowClient {
 public:
  explicit Native(TForm* form) : form_(form) {}
  ~Native() override { Drop(); }

  static Native* Of(const TForm* form) { return form->native_; }

  // A new system window in the form's current style; the one before gives
  // it its controls and goes.
  void MakeWindow() {
    win32::WindowOptions options;
    options.Kind = form_->borderless_                  ? win32::WindowKind::Popup
                   : form_->borderStyle_ == bsSingle ? win32::WindowKind::Framed
                                                      : win32::WindowKind::Sizeable;
    options.TopMost = form_->style_ == fsStayOnTop;
    options.Owner = win32::NativeApplicationWindow();
    options.Left = bounds.Left;
    options.Top = bounds.Top;
    options.Width = bounds.Width();
    options.Height = bounds.Height();
    options.Caption = WindowTitle();
    options.Layered = WantsLayered();
    win32::NativeWindow made = win32::CreateNativeWindow(options, this);
    if (!made) return;
    win32::NativeWindow old = window;
    win32::MoveChildWindows(old, made);
    window = made;
    canvas().window = made;
    FormsByWindow()[made] = form_;
    ApplyRegion(false);
    if (old) {
      FormsByWindow().erase(old);
      win32::DestroyNativeWindow(old);
    }
    if (visible && !minimized) win32::ShowNativeWindow(window, win32::Showing::Show);
  }

  // A soft edge needs the system to compose the window from its pixels
  // with alpha; without that the region cuts it, as ever.
  bool WantsLayered() const { return form_->softEdge_ && form_->borderless_ && win32::SystemComposes(); }

  // The window made anew when the way it should be drawn changed.
  void FollowComposition() {
    if (window && WantsLayered() != win32::NativeWindowLayered(window)) MakeWindow();
  }

  void Drop() {
    if (!window) return;
    FormsByWindow().erase(window);
    win32::DestroyNativeWindow(window);
    window = nullptr;
  }

  std::string WindowTitle() const {
    // The window list names a window without a caption of its own (the
    // clock) after the application.
    return form_->caption_.empty() ? Application()->Title : form_->caption_;
  }

  void ApplyRegion(bool redraw) {
    const TRegion& region = form_->region_;
    const TRect& b = region.Box;
    const win32::RegionShape shape = b.Width() <= 0 || b.Height() <= 0 ? win32::RegionShape::None
                                     : region.Ellipse                  ? win32::RegionShape::Ellipse
                                                                       : win32::RegionShape::Box;
    win32::SetNativeRegion(window, shape, b.Left, b.Top, b.Right, b.Bottom, redraw);
  }

  void Move() {
    ownMove_ = true;
    win32::MoveNativeWindow(window, bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    ownMove_ = false;
  }

  WindowCanvas& canvas() { return static_cast<WindowCanvas&>(*form_->canvas_); }

  // --- What the window tells.
  void OnMouse(win32::MouseAction action, win32::MouseButton button, win32::Shift shift, int x, int y) override {
    const unsigned bit = 1u << unsigned(button);
    lastX_ = x;
    lastY_ = y;
    try {
      switch (action) {
        case win32::MouseAction::Down:
          // The window keeps the mouse while a button is down, so that a
          // drag goes on when the mouse outruns it.
          if (!buttons_) win32::CaptureMouse(window);
          buttons_ |= bit;
          if (form_->OnMouseDown) form_->OnMouseDown(form_, ButtonOf(button), shift, x, y);
          break;
        case win32::MouseAction::Up:
          buttons_ &= ~bit;
          if (!buttons_) win32::ReleaseMouse();
          if (form_->OnMouseUp) form_->OnMouseUp(form_, ButtonOf(button), shift, x, y);
          break;
        case win32::MouseAction::Move:
          if (form_->OnMouseMove) form_->OnMouseMove(form_, shift, x, y);
          break;
      }
    } catch (...) {
    }
  }

  // The buttons' releases go elsewhere now: as if released where the mouse
  // was last seen, so that a drag does not go on without a button down.
  void OnCaptureLost() override {
    const unsigned held = buttons_;
    buttons_ = 0;
    for (win32::MouseButton button : {win32::MouseButton::Left, win32::MouseButton::Right, win32::MouseButton::Middle})
      if ((held & (1u << unsigned(button))) && form_->OnMouseUp) {
        try {
          form_->OnMouseUp(form_, ButtonOf(button), 0, lastX_, lastY_);
        } catch (...) {
        }
      }
  }

  void OnPaint(win32::NativeDc dc, int left, int top, int right, int bottom) override {
    WindowCanvas& c = canvas();
    c.dc = dc;
    c.area = TRect{left, top, right, bottom};
    try {
      if (form_->OnPaint) form_->OnPaint(form_);
      else win32::FillNative(dc, left, top, right, bottom, form_->colour_);
    } catch (...) {
    }
    c.dc = nullptr;
  }

  bool OnSetCursor() override {
    const int screen = ScreenCursor();
    win32::ShowCursorKind(win32::CursorKindOf(screen != crDefault ? screen : form_->cursor_));
    return true;
  }

  void OnCloseRequest() override { form_->Close(); }

  void OnCompositionChanged() override { FollowComposition(); }

  void OnActivated() override {
    if (form_->OnActivate) form_->OnActivate(form_);
  }

  bool OnContextMenu() override {
    TPopupMenu* menu = form_->PopupMenu;
    if (!menu || !menu->OnPopup) return false;
    menu->OnPopup(menu);
    return true;
  }

  void OnKeyDown(int key, win32::Shift shift) override {
    // With key preview the form has seen the key already.
    if (form_->OnKeyDown && !form_->keyPreview_) form_->OnKeyDown(form_, key, shift);
  }

  void OnMoved(int left, int top, int clientWidth, int clientHeight) override {
    if (ownMove_ || !visible || minimized) return;
    bounds = TRect{left, top, left + clientWidth, top + clientHeight};
  }

  // Shows a form with key preview a key meant for any window of it first.
  static bool PreviewKey(win32::NativeWindow target, int key, win32::Shift shift) {
    auto it = FormsByWindow().find(win32::RootWindowOf(target));
    if (it == FormsByWindow().end()) return false;
    TForm* form = it->second;
    if (!form->keyPreview_ || !form->OnKeyDown) return false;
    const int original = key;
    try {
      form->OnKeyDown(form, key, shift);
    } catch (...) {
    }
    return original != 0 && key == 0;
  }

  win32::NativeWindow window = nullptr;
  bool visible = false;
  bool modal = false;
  bool minimized = false;
  TRect bounds{0, 0, 100, 100};
  TFont font;

 private:
  TForm* form_;
  bool ownMove_ = false;
  unsigned buttons_ = 0;
  int lastX_ = 0, lastY_ = 0;
};

TForm::TForm() {
  native_ = new Native(this);
  canvas_ = std::make_unique<WindowCanvas>();
  native_->MakeWindow();
  Register();
}

TForm::~TForm() {
  Unregister();
  delete native_;
}

void TForm::Show() {
  if (native_->visible) return;
  native_->FollowComposition();
  native_->visible = true;
  if (!native_->minimized) win32::ShowNativeWindow(native_->window, win32::Showing::Show);
  if (OnShow) OnShow(this);
}

void TForm::Hide() {
  if (!native_->visible) return;
  native_->visible = false;
  win32::ShowNativeWindow(native_->window, win32::Showing::Hide);
}

// A minimised form's window is off the screen; the taskbar button of the
// application window that owns it brings it back (application.cpp).
void TForm::ShowMinimized() {
  native_->minimized = true;
  win32::ShowNativeWindow(native_->window, win32::Showing::Hide);
  Show();
}

void TForm::ShowNormal() {
  const bool wasMinimized = native_->minimized;
  native_->minimized = false;
  if (native_->visible && wasMinimized) win32::ShowNativeWindow(native_->window, win32::Showing::Show);
  Show();
}

bool TForm::Minimized() const { return native_->minimized; }
bool TForm::Visible() const { return native_->visible; }

void TForm::BringToFront() {
  Show();
  win32::ActivateNativeWindow(native_->window);
}

// The clock moves itself here, as the system expects of a window without a
// caption.
bool TForm::StartSystemMove() { return false; }

int TForm::ShowModal() {
  ModalResult = 0;
  // The other windows of the program take no input meanwhile.
  std::vector<win32::NativeWindow> disabled;
  auto disable = [&](win32::NativeWindow window) {
    if (window && window != native_->window && win32::NativeWindowEnabled(window)) {
      win32::EnableNativeWindow(window, false);
      disabled.push_back(window);
    }
  };
  disable(win32::NativeApplicationWindow());
  for (const auto& [window, form] : FormsByWindow()) disable(window);
  native_->modal = true;
  Show();
  win32::ActivateNativeWindow(native_->window);
  while (ModalResult == 0 && native_->visible && !Application()->Terminated())
    if (!win32::WaitAndDispatch()) break;
  // Enabled again before the dialog goes, so that the system activates one
  // of them rather than some other program's window.
  for (win32::NativeWindow window : disabled) win32::EnableNativeWindow(window, true);
  native_->modal = false;
  Hide();
  return ModalResult;
}

bool TForm::Modal() const { return native_->modal; }

int TForm::Left() const { return native_->bounds.Left; }
int TForm::Top() const { return native_->bounds.Top; }
int TForm::Width() const { return native_->bounds.Width(); }
int TForm::Height() const { return native_->bounds.Height(); }

void TForm::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  native_->bounds = TRect{left, top, left + width, top + height};
  native_->Move();
}

// Each change of the window's style makes a new system window, as the
// program expects of a stay-on-top change: the region and the bounds are
// given to it again.
void TForm::ApplyFlags() { native_->MakeWindow(); }

void TForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  ApplyFlags();
}

void TForm::SetKeyPreview(bool preview) {
  keyPreview_ = preview;
  if (preview) win32::SetKeyPreview(&Native::PreviewKey);
}

// The forms' windows are owned by the application window, whose taskbar
// button stands for them all: a form has no button of its own to skip.
void TForm::SetSkipTaskbar(bool skip) { skipTaskbar_ = skip; }

void TForm::SetCursor(int cursor) { cursor_ = cursor; }

void TForm::SetColor(TColor colour) {
  if (colour == colour_) return;
  colour_ = colour;
  win32::InvalidateNative(native_->window, nullptr);
}

TFont TForm::Font() const { return native_->font; }
void TForm::SetFont(const TFont& font) { native_->font = font; }

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  win32::SetNativeCaption(native_->window, native_->WindowTitle());
}

void TForm::SetWindowRgn(const TRegion& region, bool redraw) {
  region_ = region;
  native_->ApplyRegion(redraw);
}

bool TForm::ShapeContains(int x, int y) const {
  bool inside = false;
  if (win32::NativeRegionContains(native_->window, x, y, inside)) return inside;
  return RegionContains(region_, Width(), Height(), x, y);
}

TCanvas& TForm::Canvas() { return *canvas_; }
void TForm::Invalidate() { win32::InvalidateNative(native_->window, nullptr); }

void TForm::InvalidateRect(const TRect& rect) {
  const int r[4] = {rect.Left, rect.Top, rect.Right, rect.Bottom};
  win32::InvalidateNative(native_->window, r);
}

void TForm::Update() { win32::UpdateNative(native_->window); }

// One resolution for every screen: the system's.
double TForm::PixelRatio() const { return win32::DeviceRatio(); }

win32::NativeWindow win32::NativeWindowOf(const TForm* form) {
  return form ? TForm::Native::Of(form)->window : nullptr;
}
