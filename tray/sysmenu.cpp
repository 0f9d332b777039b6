/*
 * Fills the application window's system menu with the tray entries and turns tray icon clicks,
 * menu picks and session messages into actions. Messages for the hidden tray window arrive in
 * TrayWindowProc, which answers close and session messages itself and posts the rest to the
 * application window, where AppMessage picks them up once SetMenuItems has hooked it. RebuildMenu
 * refills the menu from FItems, FHooked and the FShow flags, and runs before each popup and after
 * changes of state. Hooking saves the former handlers and Unhook puts them back, so the two must
 * stay paired.
 */
#include "tray/sysmenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/guard.h"
#include "platform/session.h"
#include "platform/signals.h"
#include "support/language.h"
#include "tray/clockicon.h"

namespace {

TSysMenu* instance = nullptr;

std::uint32_t GreyFlag(bool enabled) { return enabled ? MF_ENABLED : MF_GRAYED; }

// Sends msg to the tray window; false when there is none to take it.
bool SendToTray(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t* result = nullptr) {
  // The window is checked as well as the object, since a tray object can exist without a live
  // window. When this gives false, result keeps the value the caller put there.
  if (!instance || !IsWindow(instance->FTrayWindow)) return false;
  std::intptr_t answer = SendMessage(instance->FTrayWindow, msg, wParam, 0);
  if (result) *result = answer;
  return true;
}

}  // namespace

// A failed construction leaves instance null, so the next call tries again. The icon has a guard
// of its own: if drawing it fails, the instance made before it is still returned.
TSysMenu* SysMenu() {
  if (!instance) {
    instance = GuardValue<TSysMenu*>(nullptr, [] { return new TSysMenu; });
    Guard([] {
      if (!Application()->Icon) {
        // Drawn at the screen's pixels: at 200 % the tray shows 64 of them.
        const double ratio = ScreenPixelRatio();
        // The size is rounded to whole pixels: a ratio of 1.25 gives 32 * 1.25 = 40.
        Application()->Icon =
            MakeClockIcon(ratio == 1.0 ? ClockIconSize : int(std::lround(ClockIconSize * ratio)));
        Application()->Icon->PixelRatio = ratio;
        SetApplicationWindowIcon(*Application()->Icon);
      }
    });
  }
  return instance;
}

TSysMenu::TSysMenu() {
  FTrayWindow = AllocateHWnd([this](TMessage& message) { TrayWindowProc(message); });
}

// Each step has its own guard, so one failure does not keep the later ones from running. The
// window goes last because removing the icon still names it in FIconData. SetTrayIcon(false) is
// called besides Detach because Detach returns early, leaving the icon, when nothing is hooked.
TSysMenu::~TSysMenu() {
  Guard([&] { Detach(); });
  Guard([&] { SetTrayIcon(false); });
  Guard([&] { DestroySubmenus(); });
  Guard([&] { DeallocateHWnd(FTrayWindow); });
  FTrayWindow = nullptr;
  if (instance == this) instance = nullptr;
}

void TSysMenu::Release() { delete this; }

HWND TSysMenu::AppHandle() { return GuardValue<HWND>(nullptr, [] { return Application()->Handle(); }); }

// Passing false asks for the window's own menu, which may be altered; true would reset it to the
// default one.
HMENU TSysMenu::SystemMenu() { return GuardValue<HMENU>(nullptr, [&] { return GetSystemMenu(AppHandle(), false); }); }

bool TSysMenu::IsMinimised() { return GuardValue(false, [&] { return IsIconic(AppHandle()); }); }

// Showing the icon hides the application window, and with it the taskbar button; removing the icon
// shows the window again. The tray window must exist first, as it receives the icon's messages.
void TSysMenu::SetTrayIcon(bool on) {
  Guard([&] {
    // Records what was asked for, not whether the desktop took the icon; the result of NIM_ADD is
    // not looked at.
    FIconShown = on;
    if (on) {
      FIconData = NOTIFYICONDATA{};
      FIconData.cbSize = NotifyIconDataSize;
      FIconData.hWnd = FTrayWindow;
      FIconData.uID = TrayIconId;
      FIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
      FIconData.uCallbackMessage = TrayMessage;
      FIconData.hIcon = Application()->Icon;
      CopyTip();
      // Fails when the icon is there already or the desktop has no tray;
      // either way there is nothing more to do.
      Shell_NotifyIconA(NIM_ADD, &FIconData);
    } else {
      Shell_NotifyIconA(NIM_DELETE, &FIconData);
      FIconData.hIcon.reset();
    }
    Application()->ShowMainForm = false;
    ShowWindow(AppHandle(), on ? SW_HIDE : SW_SHOW);
    RebuildMenu();
  });
}

void TSysMenu::CopyTip() {
  const std::string& tip = tipSet_ ? tip_ : Application()->Title;
  std::memset(FIconData.szTip, 0, sizeof FIconData.szTip);
  // At most one byte less than the field is copied, so the zero fill above leaves a terminator
  // even when a long tip is cut.
  std::memcpy(FIconData.szTip, tip.data(), std::min(tip.size(), sizeof FIconData.szTip - 1));
}

// The text is kept even while no icon is shown, and SetTrayIcon then picks it up through CopyTip.
void TSysMenu::SetTip(const std::string& tip) {
  Guard([&] {
    tip_ = tip;
    tipSet_ = true;
    if (!FIconShown) return;
    CopyTip();
    // Limits the change to the tip; the full set of flags is put back afterwards, as FIconData is
    // kept between calls.
    FIconData.uFlags = NIF_TIP;
    Shell_NotifyIconA(NIM_MODIFY, &FIconData);
    FIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  });
}

bool TSysMenu::ShowNotice(const std::string& title, const std::string& text) {
  return GuardValue(false, [&] {
    if (!FIconShown) return false;
    // Works on a copy, so the notice's texts and flags do not stay behind in FIconData for later
    // calls.
    NOTIFYICONDATA notice = FIconData;
    notice.uFlags = NIF_INFO;
    std::memcpy(notice.szInfoTitle, title.data(), std::min(title.size(), sizeof notice.szInfoTitle - 1));
    std::memcpy(notice.szInfo, text.data(), std::min(text.size(), sizeof notice.szInfo - 1));
    notice.dwInfoFlags = NIIF_WARNING;
    return Shell_NotifyIconA(NIM_MODIFY, &notice);
  });
}

void TSysMenu::HideTaskbarButton() {
  Guard([&] {
    // Without a tray icon the window stays, as hiding it would leave the user no button to reach
    // the program by.
    if (FIconShown) ShowWindow(AppHandle(), SW_HIDE);
  });
}

void TSysMenu::Minimise() {
  Guard([&] {
    // The button is hidden only if minimising succeeded. The menu is rebuilt in either case, so
    // Restore and Minimize are greyed to match the actual state.
    if (Guard([] { Application()->Minimize(); })) HideTaskbarButton();
    RebuildMenu();
  });
}

void TSysMenu::Restore() {
  Guard([&] {
    // Turning off the Restore entry also turns off restoring by a left click on the icon, which
    // comes through here too.
    if (!FShowRestore) return;
    Application()->Restore();
    if (TForm* form = Application()->MainForm) form->Show();
    HideTaskbarButton();
  });
}

bool TSysMenu::HookMenu(TMenuItem* items) {
  return GuardValue(false, [&] {
    // Undoing an earlier hook first makes SetMenuItems save the handlers afresh and take the
    // window of the present main form. With FHooked still set it would merely swap the items.
    Unhook(false);
    return SetMenuItems(items, true);
  });
}

bool TSysMenu::SetMenuItems(TMenuItem* items, bool hook) {
  return Guard([&] {
    FItems = items;
    // Hooking twice would save this object's own handlers as the old ones, and passing a message
    // on would then call back into itself.
    if (hook && !FHooked) {
      TApplication* app = Application();
      FOldOnMinimize = app->OnMinimize;
      app->OnMinimize = [this](TObject* sender) { AppMinimised(sender); };
      FOldOnMessage = app->OnMessage;
      app->OnMessage = [this](TMessage& message, bool& handled) { AppMessage(message, handled); };
      if (app->MainForm) {
        hookedWindow_ = app->MainForm->Handle();
        FOldWndProc = GetWindowProc(hookedWindow_);
        SetWindowProc(hookedWindow_, [this](TMessage& message) { MainFormWndProc(message); });
      }
      FHooked = true;
    }
    RebuildMenu();
  });
}

// Does nothing when not hooked, not even removing the icon. The handlers saved by SetMenuItems are
// put back before the copies here are cleared.
void TSysMenu::Unhook(bool removeIcon) {
  if (!FHooked) return;
  Guard([&] {
    SetMenuItems(FItems, false);
    FItems = nullptr;
    TApplication* app = Application();
    app->OnMinimize = FOldOnMinimize;
    SetWindowProc(hookedWindow_, FOldWndProc);
    app->OnMessage = FOldOnMessage;
    FOldOnMinimize = nullptr;
    FOldWndProc = nullptr;
    FOldOnMessage = nullptr;
    hookedWindow_ = nullptr;
    if (removeIcon) SetTrayIcon(false);
  });
  // Stands outside the guard, so the object counts as unhooked even if a step above failed.
  FHooked = false;
  // The rebuilds above ran while still hooked; once detached the window
  // menu is the plain one.
  RebuildMenu();
}

void TSysMenu::Detach() { Unhook(true); }

void TSysMenu::RebuildMenu() {
  Guard([&] {
    // The root item's click handler serves as an update hook: it runs before the entries are read,
    // so changes it makes to captions, checks or enabled states show in this rebuild.
    if (FHooked && FItems && FItems->OnClick) {
      TNotifyEvent update = FItems->OnClick;
      update(FItems);
    }
    HMENU menu = SystemMenu();
    if (!menu) return;
    // Every entry goes, however many there are, so that nothing is left over
    // to pile up across rebuilds.
    for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position)
      RemoveMenu(menu, std::uint32_t(position), MF_BYPOSITION);
    // RemoveMenu takes a submenu out of its parent without destroying it, so the handles are freed
    // here, after the entries that used them are gone.
    DestroySubmenus();
    int first = AppendEntries(menu);
    bool minimised = IsMinimised();
    // Addressed by command, so that a missing Restore entry does not pass its
    // state on to Minimize.
    EnableMenuItem(menu, SC_RESTORE, MF_BYCOMMAND | GreyFlag(minimised));
    EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | GreyFlag(!minimised));
    if (FHooked) ApplyItemStates(menu, first);
  });
}

// The count returned is the position of the first item. With all three flags on it is 4: Restore,
// Minimize, separator, Close. With Close alone it is 1, as no separator is put before a leading
// entry. Failed appends are not counted.
int TSysMenu::AppendEntries(HMENU menu) {
  const std::string restore = Translate("Restore");
  const std::string minimize = Translate("Minimize");
  const std::string close = Translate("Close") + "    Alt+F4";
  if (!FHooked) {
    AppendMenuA(menu, MF_STRING, SC_RESTORE, restore);
    AppendMenuA(menu, MF_STRING, SC_MINIMIZE, minimize);
    AppendMenuA(menu, MF_SEPARATOR, CloseSeparatorCommand, "");
    AppendMenuA(menu, MF_STRING, SC_CLOSE, close);
    return 0;
  }
  int k = 0;
  if (FShowRestore && AppendMenuA(menu, MF_STRING, SC_RESTORE, restore)) ++k;
  if (FShowMinimize && AppendMenuA(menu, MF_STRING, SC_MINIMIZE, minimize)) ++k;
  if (FShowClose) {
    if (k > 0 && AppendMenuA(menu, MF_SEPARATOR, CloseSeparatorCommand, "")) ++k;
    if (AppendMenuA(menu, MF_STRING, SC_CLOSE, close)) ++k;
  }
  if (FItems) {
    for (int i = 0; i < std::min(FItems->Count(), MaxMenuItems); ++i) {
      const TMenuItem* item = FItems->Items(i);
      // The command follows the item's index, not its position in the menu: item 0 has 1025 and
      // item 19, the last shown, has 1044.
      std::uintptr_t command = FirstItemCommand + std::uint32_t(i);
      if (item->Caption == "-") AppendMenuA(menu, MF_SEPARATOR, command, "");
      else if (HMENU sub = MakeSubmenu(item, i)) AppendMenuA(menu, MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), item->Caption);
      else AppendMenuA(menu, MF_STRING, command, item->Caption);
    }
  }
  return k;
}

// The handle is recorded in submenus_ as soon as it exists, so the next rebuild frees it. A null
// result makes AppendEntries add the item as a plain entry.
HMENU TSysMenu::MakeSubmenu(const TMenuItem* item, int index) {
  if (item->Count() == 0) return nullptr;
  HMENU sub = CreatePopupMenu();
  if (!sub) return nullptr;
  submenus_.push_back(sub);
  for (int j = 0; j < std::min(item->Count(), SubItemCommands); ++j) {
    const TMenuItem* entry = item->Items(j);
    if (!entry->Visible) continue;
    // Built from j even when earlier entries are hidden, so AppMessage can work back to the right
    // item. Item 2's sub-item 3 gets 1280 + 2 * 16 + 3 = 1315.
    const std::uintptr_t command = FirstSubItemCommand + std::uint32_t(index * SubItemCommands + j);
    if (entry->Caption == "-") {
      AppendMenuA(sub, MF_SEPARATOR, command, "");
      continue;
    }
    std::uint32_t flags = MF_STRING;
    if (!entry->Enabled) flags |= MF_GRAYED | MF_DISABLED;
    if (entry->Checked) flags |= MF_CHECKED;
    AppendMenuA(sub, flags, command, entry->Caption);
  }
  return sub;
}

void TSysMenu::DestroySubmenus() {
  for (HMENU sub : submenus_) DestroyMenu(sub);
  submenus_.clear();
}

// Relies on AppendEntries adding one entry for each shown item, separators included, so that item
// i sits at first + i.
void TSysMenu::ApplyItemStates(HMENU menu, int first) {
  if (!FItems) return;
  // Every item, also those past the shown ones: their positions are simply
  // missing.
  for (int i = 0; i < FItems->Count(); ++i) {
    const TMenuItem* item = FItems->Items(i);
    std::uint32_t position = std::uint32_t(first + i);
    EnableMenuItem(menu, position, MF_BYPOSITION | (item->Enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
    CheckMenuItem(menu, position, MF_BYPOSITION | (item->Checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

void TSysMenu::PopupAt(int x, int y) {
  Guard([&] {
    RebuildMenu();
    std::uint32_t align = TPM_LEFTALIGN;
    if (FAlignment == taRightJustify) align = TPM_RIGHTALIGN;
    else if (FAlignment == taCenter) align = TPM_CENTERALIGN;
    // The tray window owns the popup, so a pick reaches TrayWindowProc as WM_COMMAND and is posted
    // on from there as WM_SYSCOMMAND.
    TrackPopupMenu(SystemMenu(), align | TPM_RIGHTBUTTON, x, y, FTrayWindow);
  });
}

void TSysMenu::PopupAtCursor(TObject*) {
  Guard([&] {
    TPoint at = CursorPos();
    PopupAt(at.x, at.y);
  });
}

void TSysMenu::PrimeMainForm() {
  Guard([&] {
    TForm* form = Application()->MainForm;
    if (form && !form->Visible()) ShowOffScreen(form);
  });
}

// Shows the form once out of sight, then restores its left edge and whether it was visible. A form
// 200 wide is put at -210, so its right edge ends 10 pixels left of the origin.
void TSysMenu::ShowOffScreen(TForm* form) {
  Guard([&] {
    if (!form) return;
    int left = form->Left();
    bool visible = form->Visible();
    form->Hide();
    form->SetLeft(-form->Width() - 10);
    form->Show();
    if (!visible) form->Hide();
    form->SetLeft(left);
  });
}

void TSysMenu::AppMinimised(TObject*) { HideTaskbarButton(); }

// A handler run from here may end the program and free this object, so
// nothing of it is touched once a handler has run.
void TSysMenu::AppMessage(TMessage& message, bool& handled) {
  // Copied up front, as the member may be gone by the time the old hook is called at the end.
  TMessageHook old = FOldOnMessage;
  bool mine = false;
  Guard([&] {
    if (message.Wnd != AppHandle()) return;
    if (message.Msg == WM_ACTIVATEAPP) {
      mine = handled = true;
      RebuildMenu();
    } else if (message.Msg == WM_SYSCOMMAND) {
      std::uintptr_t command = message.WParam;
      if (command == SC_MINIMIZE) {
        mine = handled = true;
        Minimise();
      } else if (command == SC_RESTORE) {
        mine = handled = true;
        Restore();
      } else if (FItems && command >= FirstItemCommand && command < FirstItemCommand + DispatchedItems) {
        mine = handled = true;
        RunItem(int(command - FirstItemCommand));
      } else if (FItems && command >= FirstSubItemCommand &&
                 command < FirstSubItemCommand + DispatchedItems * SubItemCommands) {
        mine = handled = true;
        const int at = int(command - FirstSubItemCommand);
        // Reverses the sum made in MakeSubmenu: command 1315 gives 35, and 35 / 16 = 2 with
        // remainder 3 means item 2, sub-item 3.
        TMenuItem* item = FItems->Items(at / SubItemCommands);
        TMenuItem* sub = item ? item->Items(at % SubItemCommands) : nullptr;
        if (sub && sub->OnClick) {
          TNotifyEvent click = sub->OnClick;
          click(this);
        }
      }
    } else if (message.Msg == TrayMessage) {
      if (message.LParam == WM_LBUTTONDOWN) {
        mine = handled = true;
        if (IsMinimised()) Restore();
        else Minimise();
      } else if (message.LParam == WM_RBUTTONDOWN) {
        mine = handled = true;
        PopupAtCursor();
      }
    }
  });
  // A message dealt with here is not shown to the earlier hook. Others, SC_CLOSE among them, go on
  // to it with handled untouched.
  if (mine) return;
  if (old) Guard([&] { old(message, handled); });
}

void TSysMenu::RunItem(int index) {
  TMenuItem* item = FItems ? FItems->Items(index) : nullptr;
  if (!item || !item->OnClick) return;
  // Calling a copy keeps the function alive even if the handler replaces or frees the item it came
  // from.
  TNotifyEvent click = item->OnClick;
  click(this);
}

// The former procedure runs first, so the taskbar button is hidden after the form has dealt with
// the minimise command.
void TSysMenu::MainFormWndProc(TMessage& message) {
  TWndMethod old = FOldWndProc;
  Guard([&] {
    if (old) old(message);
  });
  if (message.Msg == WM_SYSCOMMAND && message.WParam == SC_MINIMIZE) HideTaskbarButton();
}

// As in AppMessage, this object may be gone once an event has run.
void TSysMenu::TrayWindowProc(TMessage& message) {
  message.Result = 0;
  Guard([&] {
    switch (message.Msg) {
      case WM_CLOSE: {
        // Both handlers are copied before either runs, because the first may free this object.
        TNotifyEvent onClose = FOnClose, onExit = FOnExit;
        if (onClose) onClose(this);
        if (onExit) onExit(this);
        break;
      }
      case WM_QUERYENDSESSION: {
        // With no handler set, the answer is that the session may end.
        bool mayEnd = true;
        TQueryShutdownEvent onQuery = FOnQueryShutdown;
        if (onQuery) onQuery(this, mayEnd);
        message.Result = mayEnd ? 1 : 0;
        break;
      }
      case WM_ENDSESSION: {
        TNotifyEvent onShutdown = FOnShutdown, onExit = FOnExit;
        if (onShutdown) onShutdown(this);
        if (onExit) onExit(this);
        break;
      }
      case WM_COMMAND:
        PostMessage(AppHandle(), WM_SYSCOMMAND, message.WParam, message.LParam);
        break;
      default:
        // Tray icon clicks take this way too: posted on with their number unchanged, they reach
        // AppMessage as TrayMessage.
        PostMessage(AppHandle(), message.Msg, message.WParam, message.LParam);
        break;
    }
  });
}

void RouteSessionEndToTray() {
  Guard([] {
    InstallTerminationSignals([](int) {
      if (!SendToTray(WM_ENDSESSION, 1)) Application()->Terminate();
    });
    InstallSessionEndHandlers(
        [] {
          // Starts as consent, so a missing tray window does not hold up the end of the session.
          std::intptr_t mayEnd = 1;
          SendToTray(WM_QUERYENDSESSION, 0, &mayEnd);
          return mayEnd != 0;
        },
        [] { return SendToTray(WM_ENDSESSION, 1); });
  });
}
