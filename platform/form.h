#pragma once
// A top-level window: frameless or framed, stay-on-top, a window region, cursor, bounds, mouse, paint, close
// and activation events. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/canvas.h"
#include "platform/messages.h"
#include "platform/types.h"

class TCanvas;
class TPopupMenu;

enum TFormStyle { fsNormal, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// bsSingle: a framed window of fixed size whose title bar offers only the
// window menu and the close box.
enum TFormBorderStyle { bsSizeable, bsSingle };

// A window region; the only shape the program uses is the ellipse.
struct TRegion {
  bool Ellipse = false;
  TRect Box;
};
// The region of a rounded rectangle with corner ellipses w by h; when w and
// h are the rectangle's own size it is the ellipse inscribed in it.
TRegion CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TKeyEvent = std::function<void(TObject* sender, int& key, TShiftState shift)>;

class TForm : public TObject {
 public:
  TForm();
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  static TForm* FromHandle(HWND wnd);

  void Show();
  void Hide();
  bool Visible() const;
  // Iconified through the window manager (its taskbar entry or window list
  // brings it back); ShowNormal shows it again un-iconified. Minimized also
  // follows iconifying and restoring done by the window manager itself.
  void ShowMinimized();
  void ShowNormal();
  bool Minimized() const;
  void SetVisible(bool visible) { visible ? Show() : Hide(); }
  // Shows, de-iconifies, raises and activates the form; a form that should
  // be on the screen and is not is mapped again.
  void BringToFront();
  // Asks the window manager to move the form with the pointer, from inside
  // OnMouseDown of the left button. False where no window manager can: the
  // caller then moves the form itself.
  bool StartSystemMove();
  // Runs a nested event loop until the form is hidden or ModalResult is set.
  int ShowModal();
  // True while ShowModal runs.
  bool Modal() const;
  int ModalResult = 0;
  void Close();

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }

  void SetFormStyle(TFormStyle style);
  TFormStyle FormStyle() const { return style_; }
  void SetBorderless(bool borderless);
  void SetBorderStyle(TFormBorderStyle style);
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  // With key preview OnKeyDown sees a key pressed in any control of the form
  // before the control does; a handler that sets the key to 0 swallows it.
  void SetKeyPreview(bool preview);
  bool KeyPreview() const { return keyPreview_; }
  void SetSkipTaskbar(bool skip);
  bool SkipTaskbar() const { return skipTaskbar_; }
  void SetCursor(int cursor);
  int Cursor() const { return cursor_; }
  void SetColor(TColor colour);
  TColor Color() const { return colour_; }
  void SetCaption(const std::string& caption);
  std::string Caption() const { return caption_; }
  // The font of the form and of every control that has none of its own.
  TFont Font() const;
  void SetFont(const TFont& font);

  // The form owns the region; the previous one is released.
  void SetWindowRgn(const TRegion& region, bool redraw);
  const TRegion& WindowRgn() const { return region_; }
  // Whether the client point lies inside the window's shape.
  bool ShapeContains(int x, int y) const;
  // Where the desktop composes its windows, the region's edge is drawn soft
  // and the desktop shows outside it (the region still takes the clicks);
  // elsewhere the region's hard edge as ever. Set before the first Show.
  void SetSoftEdge(bool soft) { softEdge_ = soft; }

  // The window's canvas: draws straight to the window inside OnPaint;
  // outside it, a draw asks for a repaint of the covered area.
  TCanvas& Canvas();
  void Invalidate();
  void InvalidateRect(const TRect& rect);
  // Processes pending painting at once.
  void Update();

  HWND Handle() const { return handle_; }
  // Device pixels per pixel of the form's coordinates on the screen it is
  // on (2 on a screen at 200 %, 1.5 at 150 %); 1 where the system scales
  // nothing.
  double PixelRatio() const;

  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnActivate;
  TNotifyEvent OnShow;
  TKeyEvent OnKeyDown;
  TPopupMenu* PopupMenu = nullptr;

  // The backend's side of the form, defined by each backend.
  class Native;
  Native& Backend() const { return *native_; }

 private:
  void ApplyFlags();
  // The handle, FromHandle's registry and the application's list of forms,
  // the same on every backend: the first and last things a form does.
  void Register();
  void Unregister();

  Native* native_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
  HWND handle_ = nullptr;
  TFormStyle style_ = fsNormal;
  bool borderless_ = false;
  TFormBorderStyle borderStyle_ = bsSizeable;
  bool keyPreview_ = false;
  bool skipTaskbar_ = false;
  int cursor_ = 0;
  TColor colour_ = clWhite;
  std::string caption_;
  TRegion region_;
  bool softEdge_ = false;
};
