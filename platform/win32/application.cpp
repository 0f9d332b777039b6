#include "platform/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/form.h"
#include "platform/mainthread.h"
#include "platform/winconst.h"
#include "platform/win32/winapi.h"

TApplication* Application() {
  static TApplication* application = new TApplication;
  return application;
}

void TApplication::Initialize(const char* platform) {
  InitMainThreadCalls();
  if (!handle_) handle_ = AllocateHWnd([this](TMessage& m) { DefaultWndProc(m); });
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

void TApplication::ProcessMessages() { win32::PumpMessages(0); }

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

void TApplication::Minimize() {
  if (iconic_) return;
  iconic_ = true;
  for (TForm* form : forms_) {
    // A modal dialog stays: hiding it would end its modal run.
    if (form->Visible() && !form->Modal()) {
      hiddenByMinimize_.push_back(form);
      form->Hide();
    }
  }
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (!iconic_) return;
  iconic_ = false;
  std::vector<TForm*> forms;
  forms.swap(hiddenByMinimize_);
  for (TForm* form : forms)
    if (std::find(forms_.begin(), forms_.end(), form) != forms_.end()) form->Show();
  if (OnRestore) OnRestore(this);
}

void TApplication::ShowAppWindow(bool show) {
  appWindowVisible_ = show;
  if (MainForm) MainForm->SetSkipTaskbar(!show);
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
