#pragma once
// The application object: the event loop, posted messages with the message
// hook, minimise and restore, and the hidden application window whose
// "visibility" is the clock window's taskbar entry. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/types.h"

class TForm;
class TBitmap;

class TApplication : public TObject {
 public:
  // Builds the backend's application object on the display system named
  // (the default for the program, "offscreen" for tests) unless one exists
  // already. When the
  // display cannot be opened, one line naming it goes to standard error
  // and the process ends with status 1.
  void Initialize(const char* platform = "xcb");
  int Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  void ProcessMessages();

  HWND Handle();
  // Minimised, the forms other than the main form are hidden. The main form
  // is hidden too while the taskbar entry is hidden for a tray icon that a
  // notification area really shows (its click brings the clock back);
  // otherwise it is iconified through the window manager, so that its
  // taskbar entry or the window list bring it back. Restore shows again
  // what Minimize hid or iconified. A form shown modally stays shown.
  void Minimize();
  void Restore();
  // What is on screen: minimised, or the main form not shown (hidden, or
  // iconified, also by the window manager itself).
  bool Iconic() const;
  // Restores the application and raises and activates the main form.
  void BringToFront();

  // The application window stands for the clock window's taskbar entry.
  // Hidden is asked for; the entry goes only while a tray icon of the
  // program is really shown, and comes back by itself when the
  // notification area goes.
  void ShowAppWindow(bool show);
  bool AppWindowVisible() const { return appWindowVisible_; }

  // Called by forms when their window state changed.
  void FormStateChanged(TForm* form);

  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
  TMessageHook OnMessage;
  bool ShowMainForm = true;
  TForm* MainForm = nullptr;
  std::string Title = "Tocsal";
  // The desktop entry's name, also the windows' class; set before
  // Initialize.
  std::string DesktopId = "org.example.Tocsal";
  // The application's icon; a small clock picture set by the program.
  std::shared_ptr<TBitmap> Icon;

  // Forms register themselves so that Minimize can hide them all.
  void AddForm(TForm* form);
  void RemoveForm(TForm* form);

 private:
  void DefaultWndProc(TMessage& message);
  // Whether minimising hides the main form (tray) rather than iconifying it.
  bool TrayTakesTheTaskbarEntry() const;
  // Puts the taskbar entry and a minimised main form in the form that the
  // tray's presence asks for.
  void ApplyTaskbarEntry();
  void MinimiseMainForm();
  // Shows the application window's taskbar button as the state asks, where
  // the backend has one.
  void FollowTaskbarButton();

  HWND handle_ = nullptr;
  bool terminated_ = false;
  bool iconic_ = false;
  bool appWindowVisible_ = true;
  std::vector<TForm*> forms_;
  std::vector<TForm*> hiddenByMinimize_;
};

TApplication* Application();

// ShowWindow and IsIconic for the application window and for forms.
void ShowWindow(HWND wnd, int command);
bool IsIconic(HWND wnd);

// The primary screen's size in the units of a form's place.
int ScreenWidth();
int ScreenHeight();
// The primary screen's device pixels per unit (2 at 200 %).
double ScreenPixelRatio();
// The mouse position on the screen.
TPoint CursorPos();
