#include <map>

#include "platform/application.h"
#include "platform/form.h"

// What a form does the same on both backends.

namespace {

std::map<HWND, TForm*>& FormsByHandle() {
  static std::map<HWND, TForm*> forms;
  return forms;
}

}  // namespace

void TForm::Register() {
  handle_ = AllocateHWnd({});
  FormsByHandle()[handle_] = this;
  Application()->AddForm(this);
}

void TForm::Unregister() {
  Application()->RemoveForm(this);
  FormsByHandle().erase(handle_);
  DeallocateHWnd(handle_);
}

TForm* TForm::FromHandle(HWND wnd) {
  auto it = FormsByHandle().find(wnd);
  return it == FormsByHandle().end() ? nullptr : it->second;
}

// The program's only shapes: the box, or the ellipse inscribed in it when
// the corner ellipses are as large as the box.
TRegion CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
  TRegion region;
  region.Ellipse = (w >= x2 - x1 && h >= y2 - y1);
  region.Box = TRect{x1, y1, x2, y2};
  return region;
}

void TForm::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caHide || action == caFree) Hide();
  else if (action == caMinimize) Application()->Minimize();
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == style_) return;
  style_ = style;
  ApplyFlags();
}

void TForm::SetBorderless(bool borderless) {
  if (borderless == borderless_) return;
  borderless_ = borderless;
  ApplyFlags();
}
