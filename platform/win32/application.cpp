// TApplication on Win32: the message loop, the hidden application window
// (the taskbar entry), minimise and restore.
#include "platform/application.h"

#include <algorithm>

#include "platform/form.h"
#include "platform/mainthread.h"
#include "platform/trayicon.h"
#include "platform/win32/native.h"
#include "platform/win32/system/devicepixels.h"
#include "platform/win32/system/nativewindow.h"
#include "platform/win32/system/winapi.h"
#include "platform/winconst.h"

namespace {

// The hidden application window: it owns the forms' windows, its taskbar
// button stands for the clock, its window menu is the tray's menu. What the
// system asks of it is posted to the application's own handle, where the
// message hook sees it as it sees the tray's messages.
class AppWindow final : public win32::WindowClient {
 public:
  void OnCloseRequest() override { PostMessage(Application()->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }

  bool OnSysCommand(unsigned command, std::intptr_t lParam) override {
    if (command != SC_MINIMIZE && command != SC_RESTORE && command != SC_CLOSE) return false;
    PostMessage(Application()->Handle(), WM_SYSCOMMAND, command, lParam);
    return true;
  }

  // Activated by its taskbar button: the clock is what the user wants.
  void OnActivated() override {
    TForm* form = Application()->MainForm;
    if (form && form->Visible() && !form->Minimized())
      win32::ActivateNativeWindow(win32::NativeWindowOf(form));
  }

  win32::NativeWindow window = nullptr;
};

AppWindow& TheAppWindow() {
  static AppWindow* appWindow = new AppWindow;
  return *appWindow;
}

// The taskbar button: none while the tray has it, else shown minimised
// while the application is.
void ApplyAppWindow(bool hidden, bool iconic) {
  win32::NativeWindow window = TheAppWindow().window;
  if (!window) return;
  if (hidden) win32::ShowNativeWindow(window, win32::Showing::Hide);
  else if (iconic) win32::ShowNativeWindow(window, win32::Showing::Minimize);
  else if (win32::NativeWindowIconic(window)) win32::ShowNativeWindow(window, win32::Showing::Restore);
  else if (!win32::NativeWindowVisible(window)) win32::ShowNativeWindow(window, win32::Showing::ShowNoActivate);
}

}  // namespace

TApplication* Application() {
  static TApplication* application = new TApplication;
  return application;
}

void TApplication::Initialize(const char* platform) {
  InitMainThreadCalls();
  if (!handle_) handle_ = AllocateHWnd([this](TMessage& m) { DefaultWndProc(m); });
  AppWindow& appWindow = TheAppWindow();
  if (!appWindow.window) {
    win32::WindowOptions options;
    options.Kind = win32::WindowKind::Application;
    options.Caption = Title;
    appWindow.window = win32::CreateNativeWindow(options, &appWindow);
    ApplyTaskbarEntry();
  }
  SetPostedMessageHook([this](TMessage& message, bool& handled) {
    // A copy: the hook may replace itself while it runs.
    TMessageHook hook = OnMessage;
    if (hook) hook(message, handled);
  });
}

int TApplication::Run() {
  while (!terminated_)
    if (!win32::WaitAndDispatch()) break;
  terminated_ = true;
  return 0;
}

void TApplication::Terminate() {
  terminated_ = true;
  // Wakes the loop that waits for a message.
  win32::PostQuit();
}

void TApplication::ProcessMessages() {
  if (!win32::DispatchPending()) terminated_ = true;
}

void TApplication::FollowTaskbarButton() { ApplyAppWindow(TrayTakesTheTaskbarEntry(), iconic_); }

void TApplication::ApplyTaskbarEntry() {
  if (MainForm) MainForm->SetSkipTaskbar(TrayTakesTheTaskbarEntry());
  if (iconic_) MinimiseMainForm();
  FollowTaskbarButton();
}

int ScreenWidth() { return win32::ScreenSize().Width; }

int ScreenHeight() { return win32::ScreenSize().Height; }

double ScreenPixelRatio() { return win32::DeviceRatio(); }

TPoint CursorPos() {
  win32::ScreenPoint p = win32::CursorPosition();
  return TPoint{p.X, p.Y};
}

win32::NativeWindow win32::NativeApplicationWindow() { return TheAppWindow().window; }
