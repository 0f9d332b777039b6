#include "platform/application.h"

#include <algorithm>
#include <vector>

#include "platform/form.h"
#include "platform/trayicon.h"
#include "platform/winconst.h"

// What the application does the same on both backends: minimising and
// restoring the forms, and the taskbar entry's rule.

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
  // Minimised already, as at a minimised start: nothing new to tell.
  const bool wasIconic = iconic_;
  iconic_ = true;
  for (TForm* form : forms_) {
    // A modal dialog stays: hiding it would end its modal run.
    if (form != MainForm && form->Visible() && !form->Modal()) {
      hiddenByMinimize_.push_back(form);
      form->Hide();
    }
  }
  MinimiseMainForm();
  FollowTaskbarButton();
  if (!wasIconic && OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  const bool wasIconic = iconic_;
  iconic_ = false;
  FollowTaskbarButton();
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
