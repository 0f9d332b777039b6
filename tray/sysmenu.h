#pragma once
// The tray icon and the tray menu. The tray menu is the system menu of the
// application window, refilled with Restore, Minimize and the items of the
// main form's popup menu; it opens at the mouse on a right click on the icon
// or on the clock, and a left click on the icon shows or hides the clock.
// While the icon is shown the clock keeps out of the taskbar. One instance,
// reached through SysMenu(). Main thread only; every operation catches its
// own failures.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/sysmenu.h"
#include "platform/trayicon.h"
#include "platform/types.h"
#include "platform/winconst.h"

class TForm;

constexpr std::uint32_t TrayIconId = 100;
constexpr std::uint32_t TrayMessage = WM_USER + 1;
constexpr std::uint32_t FirstItemCommand = 1025;
// The separator before Close.
constexpr std::uint32_t CloseSeparatorCommand = 1;
// Items beyond these are not shown, though commands for indices up to
// DispatchedItems - 1 are still carried out.
constexpr int MaxMenuItems = 20;
constexpr int DispatchedItems = 23;
// An item with items of its own opens them as a submenu: item i's sub-item
// j has the command FirstSubItemCommand + i * SubItemCommands + j. Hidden
// sub-items are left out; greyed and checked ones show so.
constexpr std::uint32_t FirstSubItemCommand = 1280;
constexpr int SubItemCommands = 16;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

using TQueryShutdownEvent = std::function<void(TObject* sender, bool& mayEnd)>;

class TSysMenu : public TObject {
 public:
  TSysMenu();
  ~TSysMenu() override;
  TSysMenu(const TSysMenu&) = delete;
  TSysMenu& operator=(const TSysMenu&) = delete;

  // Detaches, removes the icon, destroys the tray window and frees the
  // object; SysMenu() makes a new one afterwards.
  void Release();

  HWND AppHandle();
  HMENU SystemMenu();
  bool IsMinimised();

  void SetTrayIcon(bool on);
  // The icon's tip from now on (the application's title until set); a
  // shown icon takes it at once.
  void SetTip(const std::string& tip);
  // A notice beside the tray icon (a balloon) where the desktop shows one;
  // false without a tray icon.
  bool ShowNotice(const std::string& title, const std::string& text);
  void HideTaskbarButton();
  void Minimise();
  void Restore();
  bool HookMenu(TMenuItem* items);
  bool SetMenuItems(TMenuItem* items, bool hook);
  void Unhook(bool removeIcon);
  void Detach();
  void RebuildMenu();
  void PopupAt(int x, int y);
  // Also the on-popup handler of the main form's popup menu.
  void PopupAtCursor(TObject* sender = nullptr);
  void PrimeMainForm();
  void ShowOffScreen(TForm* form);

  // Installed while hooked.
  void AppMinimised(TObject* sender);
  void AppMessage(TMessage& message, bool& handled);
  void MainFormWndProc(TMessage& message);
  // The procedure of FTrayWindow.
  void TrayWindowProc(TMessage& message);

  NOTIFYICONDATA FIconData;
  bool FIconShown = false;
  bool FHooked = false;
  TMenuItem* FItems = nullptr;
  bool FShowMinimize = true;
  bool FShowRestore = true;
  bool FShowClose = true;
  TNotifyEvent FOldOnMinimize;
  TMessageHook FOldOnMessage;
  TWndMethod FOldWndProc;
  TAlignment FAlignment = taLeftJustify;
  TNotifyEvent FOnClose;
  TNotifyEvent FOnShutdown;
  TNotifyEvent FOnExit;
  TQueryShutdownEvent FOnQueryShutdown;
  HWND FTrayWindow = nullptr;

 private:
  // Gives the number of entries before the items.
  int AppendEntries(HMENU menu);
  void ApplyItemStates(HMENU menu, int first);
  void RunItem(int index);
  // The submenu of an item with items of its own; null when none is made.
  HMENU MakeSubmenu(const TMenuItem* item, int index);
  void DestroySubmenus();
  std::vector<HMENU> submenus_;
  std::string tip_;
  bool tipSet_ = false;
  void CopyTip();
  // The window whose procedure was replaced, so that it gets it back even
  // when the application's main form changed meanwhile.
  HWND hookedWindow_ = nullptr;
};

// The instance, made on first use; null when that failed. Making it also
// gives the application the clock icon when it has none.
TSysMenu* SysMenu();

// Sends the end of the session and the termination signals (SIGTERM, SIGHUP,
// SIGINT) to the tray window as WM_ENDSESSION, and the session manager's
// question as WM_QUERYENDSESSION, so that the program ends through FOnExit.
// Without a tray object a signal ends the event loop. Main thread, after the
// application object exists.
void RouteSessionEndToTray();
