#include "platform/form.h"

#include <map>

#include "platform/application.h"
#include "platform/winconst.h"
#include "platform/win32/native.h"
#include "platform/win32/nativewindow.h"
#include "platform/win32/unsupported.h"

// A form's state (visible, bounds, flags, region) and its system window,
// which follows it; without a display there is no system window and the
// state alone lets the program's logic run.
class FormWidget final : public win32::WindowClient {
 public:
  explicit FormWidget(TForm* form) : form_(form) {}
  ~FormWidget() override { win32::DestroyNativeWindow(window); }

  bool OnWindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                       std::intptr_t& result) override {
    if (message == WM_CLOSE) {
      form_->Close();
      return true;
    }
    return false;
  }

  static win32::NativeWindow WindowOf(const TForm* form) { return form->widget_->window; }

  void MakeWindow() {
    win32::WindowOptions options;
    options.Owner = win32::NativeApplicationWindow();
    options.Left = bounds.Left;
    options.Top = bounds.Top;
    options.Width = bounds.Width();
    options.Height = bounds.Height();
    window = win32::CreateNativeWindow(options, this);
  }

  win32::NativeWindow window = nullptr;
  bool visible = false;
  bool modal = false;
  bool minimized = false;
  TRect bounds{0, 0, 100, 100};
  TFont font;

 private:
  TForm* form_;
};

class KeyPreviewFilter {};

namespace {

std::map<HWND, TForm*>& FormsByHandle() {
  static std::map<HWND, TForm*> forms;
  return forms;
}

// The window's canvas: nothing to draw on yet.
class WindowCanvas final : public TCanvas {};

}  // namespace

TRegion CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
  TRegion region;
  region.Ellipse = (w >= x2 - x1 && h >= y2 - y1);
  region.Box = TRect{x1, y1, x2, y2};
  return region;
}

TForm::TForm() {
  widget_ = new FormWidget(this);
  widget_->MakeWindow();
  canvas_ = std::make_unique<WindowCanvas>();
  handle_ = AllocateHWnd({});
  FormsByHandle()[handle_] = this;
  Application()->AddForm(this);
}

TForm::~TForm() {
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
  ReportUnsupported("windows on screen");
  if (widget_->visible) return;
  widget_->visible = true;
  win32::ShowNativeWindow(widget_->window, win32::Showing::Show);
  if (OnShow) OnShow(this);
}

void TForm::Hide() {
  if (!widget_->visible) return;
  widget_->visible = false;
  win32::ShowNativeWindow(widget_->window, win32::Showing::Hide);
}

void TForm::ShowMinimized() {
  Show();
  widget_->minimized = true;
}

void TForm::ShowNormal() {
  Show();
  widget_->minimized = false;
}

bool TForm::Minimized() const { return widget_->minimized; }
bool TForm::Visible() const { return widget_->visible; }
void TForm::BringToFront() { Show(); }

int TForm::ShowModal() {
  // No one could answer a modal window that is not on screen.
  ReportUnsupported("dialogs");
  ModalResult = 2;  // mrCancel
  return ModalResult;
}

bool TForm::Modal() const { return widget_->modal; }

void TForm::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caHide || action == caFree) Hide();
  else if (action == caMinimize) Application()->Minimize();
}

int TForm::Left() const { return widget_->bounds.Left; }
int TForm::Top() const { return widget_->bounds.Top; }
int TForm::Width() const { return widget_->bounds.Width(); }
int TForm::Height() const { return widget_->bounds.Height(); }

void TForm::SetBounds(int left, int top, int width, int height) {
  widget_->bounds = TRect{left, top, left + width, top + height};
  win32::MoveNativeWindow(widget_->window, left, top, width, height);
}

void TForm::ApplyFlags() {}
void TForm::SetFormStyle(TFormStyle style) { style_ = style; }
void TForm::SetBorderless(bool borderless) { borderless_ = borderless; }
void TForm::SetBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
void TForm::SetKeyPreview(bool preview) { keyPreview_ = preview; }
void TForm::SetSkipTaskbar(bool skip) { skipTaskbar_ = skip; }
void TForm::SetCursor(int cursor) { cursor_ = cursor; }
void TForm::SetColor(TColor colour) { colour_ = colour; }
TFont TForm::Font() const { return widget_->font; }
void TForm::SetFont(const TFont& font) { widget_->font = font; }
void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  win32::SetNativeCaption(widget_->window, caption);
}

void TForm::SetWindowRgn(const TRegion& region, bool redraw) { region_ = region; }

bool TForm::ShapeContains(int x, int y) const {
  const TRect& b = region_.Box;
  if (b.Width() <= 0 || b.Height() <= 0) return x >= 0 && y >= 0 && x < Width() && y < Height();
  if (!region_.Ellipse) return x >= b.Left && y >= b.Top && x < b.Right && y < b.Bottom;
  // Inside the ellipse through the box's pixel centres, in integers.
  const long long rx = b.Width(), ry = b.Height();
  const long long dx = 2LL * (x - b.Left) + 1 - rx, dy = 2LL * (y - b.Top) + 1 - ry;
  return dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
}

TCanvas& TForm::Canvas() { return *canvas_; }
void TForm::Invalidate() {}
void TForm::InvalidateRect(const TRect& rect) {}
void TForm::Update() {}
QWidget* TForm::NativeWidget() const { return nullptr; }

win32::NativeWindow win32::NativeWindowOf(const TForm* form) {
  return form ? FormWidget::WindowOf(form) : nullptr;
}
