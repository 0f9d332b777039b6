// The menus of sysmenu.h as the system's popup menus on the tray window.
#include "platform/sysmenu.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/win32/native.h"
#include "platform/win32/system/nativetray.h"
#include "platform/winconst.h"

// A window's menu is a menu of the system's: the application window's own
// system menu once that window exists on screen (so its taskbar button's
// menu is the tray menu, as it has always been), else a popup menu of ours.
class TMenuModel {
 public:
  win32::NativeMenu native = nullptr;
  bool own = false;  // ours to destroy
};

namespace {

std::map<HWND, TMenuModel>& MenusByWindow() {
  static std::map<HWND, TMenuModel>* menus = [] {
    auto* made = new std::map<HWND, TMenuModel>;
    AddWindowDestroyHook([made](HWND wnd) {
      auto it = made->find(wnd);
      if (it == made->end()) return;
      if (it->second.own) win32::DestroyNativeMenu(it->second.native);
      made->erase(it);
    });
    return made;
  }();
  return *menus;
}

// The menus of no window, by themselves.
std::map<HMENU, std::unique_ptr<TMenuModel>>& PopupMenus() {
  static auto* menus = new std::map<HMENU, std::unique_ptr<TMenuModel>>;
  return *menus;
}

bool IsMenu(HMENU menu) {
  if (!menu) return false;
  for (auto& [wnd, model] : MenusByWindow())
    if (&model == menu) return true;
  return PopupMenus().count(menu) != 0;
}

// Ours for a system menu handle, or null.
HMENU ModelOf(win32::NativeMenu native) {
  for (auto& [menu, model] : PopupMenus())
    if (native && model->native == native) return menu;
  return nullptr;
}

win32::NativeMenu Native(HMENU menu) { return IsMenu(menu) ? menu->native : nullptr; }

void FillPlain(TMenuModel& menu) {
  for (int position = win32::EntryCount(menu.native) - 1; position >= 0; --position)
    win32::RemoveEntry(menu.native, std::uint32_t(position), MF_BYPOSITION);
  win32::AppendEntry(menu.native, MF_STRING, SC_RESTORE, "Restore");
  win32::AppendEntry(menu.native, MF_STRING, SC_MINIMIZE, "Minimize");
  win32::AppendEntry(menu.native, MF_SEPARATOR, 0, "");
  win32::AppendEntry(menu.native, MF_STRING, SC_CLOSE, "Close    Alt+F4");
}

// The program's own entries chosen from the application window's system
// menu (its taskbar button) come to that window as WM_SYSCOMMAND; the
// system has nothing to do with them, so they go on to the program.
bool ProgramCommandsToTheApplication(win32::NativeWindow window, unsigned message, std::uintptr_t wParam,
                                     std::intptr_t lParam, std::intptr_t& result) {
  if (message != WM_SYSCOMMAND || wParam >= 0xF000 || !window || window != win32::NativeApplicationWindow())
    return false;
  PostMessage(Application()->Handle(), WM_SYSCOMMAND, wParam, lParam);
  result = 0;
  return true;
}

}  // namespace

HMENU GetSystemMenu(HWND wnd, bool revert) {
  if (!IsWindow(wnd)) return nullptr;
  auto& menus = MenusByWindow();
  auto it = menus.find(wnd);
  if (it == menus.end() || !it->second.native) {
    TMenuModel made;
    if (wnd == Application()->Handle()) made.native = win32::SystemMenuOf(win32::NativeApplicationWindow());
    if (made.native) {
      static const bool filtered = (win32::AddMessageFilter(ProgramCommandsToTheApplication), true);
      (void)filtered;
    } else {
      made.native = win32::NewPopupMenu();
      made.own = true;
    }
    if (!made.native) return nullptr;
    it = menus.insert_or_assign(wnd, made).first;
    FillPlain(it->second);
  }
  if (revert) {
    FillPlain(it->second);
    return nullptr;
  }
  return &it->second;
}

HMENU CreatePopupMenu() {
  auto made = std::make_unique<TMenuModel>();
  made->native = win32::NewPopupMenu();
  made->own = true;
  if (!made->native) return nullptr;
  HMENU menu = made.get();
  PopupMenus()[menu] = std::move(made);
  return menu;
}

bool DestroyMenu(HMENU menu) {
  auto it = PopupMenus().find(menu);
  if (it == PopupMenus().end()) return false;
  win32::DestroyNativeMenu(it->second->native);
  PopupMenus().erase(it);
  return true;
}

bool AppendMenuA(HMENU menu, std::uint32_t flags, std::uintptr_t id, const std::string& text) {
  const std::uint32_t known = MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP;
  if (flags & MF_POPUP) {
    win32::NativeMenu sub = Native(reinterpret_cast<HMENU>(id));
    if (!sub) return false;
    id = reinterpret_cast<std::uintptr_t>(sub);
  }
  return win32::AppendEntry(Native(menu), flags & known, id, text);
}

bool RemoveMenu(HMENU menu, std::uint32_t item, std::uint32_t flags) {
  return win32::RemoveEntry(Native(menu), item, flags & MF_BYPOSITION);
}

std::uint32_t GetMenuItemID(HMENU menu, int position) { return win32::EntryId(Native(menu), position); }

int GetMenuItemCount(HMENU menu) { return win32::EntryCount(Native(menu)); }

int EnableMenuItem(HMENU menu, std::uint32_t item, std::uint32_t flags) {
  return win32::EnableEntry(Native(menu), item, flags & (MF_BYPOSITION | MF_GRAYED | MF_DISABLED));
}

int CheckMenuItem(HMENU menu, std::uint32_t item, std::uint32_t flags) {
  return win32::CheckEntry(Native(menu), item, flags & (MF_BYPOSITION | MF_CHECKED));
}

bool TrackPopupMenu(HMENU menu, std::uint32_t flags, int x, int y, HWND owner) {
  if (GetMenuItemCount(menu) <= 0) return false;
  const long long chosen =
      win32::TrackMenu(Native(menu), flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN | TPM_RIGHTBUTTON), x, y);
  if (chosen < 0) return false;
  if (chosen > 0) PostMessage(owner, WM_COMMAND, std::uintptr_t(chosen), 0);
  return true;
}

std::vector<TMenuEntry> MenuEntries(HMENU menu) {
  std::vector<TMenuEntry> entries;
  for (const win32::NativeMenuEntry& e : win32::Entries(Native(menu)))
    entries.push_back(TMenuEntry{e.Id, e.Text, e.Separator, e.Grayed, e.Disabled, e.Checked, ModelOf(e.Submenu)});
  return entries;
}
