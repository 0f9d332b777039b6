#include "platform/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/form.h"
#include "platform/mainthread.h"
#include "platform/trayicon.h"
#include "platform/winconst.h"
#include "platform/win32/native.h"
#include "platform/win32/nativewindow.h"
#include "platform/win32/winapi.h"

namespace {

// The hidden application window: its taskbar button stands for the clock,
// its window menu is the tray's menu. What the system asks of it goes to
// the application's own handle, so that a procedure set there sees it.
class AppWindow final : public win32::WindowClient {
 public:
  bool OnWindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                       std::intptr_t& result) override {
    if (message == WM_CLOSE) {
      // The system's own handling would destroy the window.
      SendMessage(Application()->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    }
    if (message == WM_SYSCOMMAND) {
      const std::uintptr_t command = wParam & 0xFFF0;
      if (command == SC_MINIMIZE || command == SC_RESTORE || command == SC_CLOSE) {
        SendMessage(Application()->Handle(), WM_SYSCOMMAND, command, lParam);
        return true;
      }
    }
    return false;
  }

  win32::NativeWindow window = nullptr;
};

AppWindow& TheAppWindow() {
  static AppWindow* appWindow = new AppWindow;
  return *appWindow;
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
  }
  SetPostedMessageHook([this](TMessage& message, bool& handled) {
    // A copy: the hook may replace itself while it runs.
    TMessageHook hook = OnMessage;
    if (hook) hook(message, handled);
  });
}

int TApplication::Run() {
  if (terminated_) return 0;
  // The clock's window, its tray icon, menus, dialogs and chimes have no
  // Windows implementation yet: a clock that nobody could see or end would
  // run on for ever. The program has started and read its settings by now;
  // it ends at once, with a failure status (its own end would report 0).
  std::fputs("Tocsal: this Windows build cannot show the clock yet (no windows, tray, menus, dialogs or sound)\n",
             stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

void TApplication::Terminate() { terminated_ = true; }

void TApplication::ProcessMessages() {
  if (!win32::DispatchPending()) terminated_ = true;
}

HWND TApplication::Handle() {
  if (!handle_) handle_ = AllocateHWnd([this](TMessage& m) { DefaultWndProc(m); });
  return handle_;
}

void TApplication::DefaultWndProc(TMessage& message) {
  if (message.Msg != WM_SYSCOMMAND) return;
  if (message.WParam == SC_MINIMIZE) Minimize();
  else if (message.WParam == SC_RESTORE) Restore();
  else if (message.WParam == SC_CLOSE && MainForm) MainForm->Close();
}

bool TApplication::TrayTakesTheTaskbarEntry() const { return !appWindowVisible_ && NotifyIconShown(); }

void TApplication::MinimiseMainForm() {
  TForm* form = MainForm;
  if (!form || form->Modal()) return;
  if (TrayTakesTheTaskbarEntry()) {
    if (form->Visible()) {
      if (std::find(hiddenByMinimize_.begin(), hiddenByMinimize_.end(), form) == hiddenByMinimize_.end())
        hiddenByMinimize_.push_back(form);
      form->Hide();
    }
  } else {
    // Nothing on the desktop would bring a hidden clock back.
    hiddenByMinimize_.erase(std::remove(hiddenByMinimize_.begin(), hiddenByMinimize_.end(), form),
                            hiddenByMinimize_.end());
    if (!form->Visible() || !form->Minimized()) form->ShowMinimized();
  }
}

void TApplication::Minimize() {
  iconic_ = true;
  for (TForm* form : forms_) {
    // A modal dialog stays: hiding it would end its modal run.
    if (form != MainForm && form->Visible() && !form->Modal()) {
      hiddenByMinimize_.push_back(form);
      form->Hide();
    }
  }
  MinimiseMainForm();
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  const bool wasIconic = iconic_;
  iconic_ = false;
  std::vector<TForm*> forms;
  forms.swap(hiddenByMinimize_);
  for (TForm* form : forms)
    if (std::find(forms_.begin(), forms_.end(), form) != forms_.end() && form != MainForm) form->Show();
  if (MainForm && (MainForm->Minimized() ||
                   std::find(forms.begin(), forms.end(), MainForm) != forms.end()))
    MainForm->ShowNormal();
  if (wasIconic && OnRestore) OnRestore(this);
}

bool TApplication::Iconic() const {
  if (iconic_ || !MainForm) return iconic_;
  return !MainForm->Visible() || MainForm->Minimized();
}

void TApplication::BringToFront() {
  Restore();
  if (MainForm) MainForm->BringToFront();
}

void TApplication::FormStateChanged(TForm* form) {
  if (form != MainForm || !form->Visible()) return;
  if (form->Minimized() && !iconic_) {
    // Iconified by the window manager (a taskbar, a key): minimised as if
    // asked here, so that a shown tray icon takes over from the taskbar.
    Minimize();
  } else if (!form->Minimized() && iconic_) {
    Restore();
  }
}

void TApplication::ShowAppWindow(bool show) {
  appWindowVisible_ = show;
  ApplyTaskbarEntry();
}

void TApplication::ApplyTaskbarEntry() {
  if (MainForm) MainForm->SetSkipTaskbar(TrayTakesTheTaskbarEntry());
  if (iconic_) MinimiseMainForm();
}

void TApplication::AddForm(TForm* form) {
  if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) forms_.push_back(form);
}

void TApplication::RemoveForm(TForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  hiddenByMinimize_.erase(std::remove(hiddenByMinimize_.begin(), hiddenByMinimize_.end(), form),
                          hiddenByMinimize_.end());
  if (MainForm == form) MainForm = nullptr;
}

void ShowWindow(HWND wnd, int command) {
  if (wnd == Application()->Handle()) {
    Application()->ShowAppWindow(command != SW_HIDE);
    return;
  }
  if (TForm* form = TForm::FromHandle(wnd)) command == SW_HIDE ? form->Hide() : form->Show();
}

bool IsIconic(HWND wnd) { return wnd == Application()->Handle() && Application()->Iconic(); }

int ScreenWidth() { return win32::ScreenSize().Width; }

int ScreenHeight() { return win32::ScreenSize().Height; }

TPoint CursorPos() {
  win32::ScreenPoint p = win32::CursorPosition();
  return TPoint{p.X, p.Y};
}

win32::NativeWindow win32::NativeApplicationWindow() { return TheAppWindow().window; }
