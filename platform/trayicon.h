#pragma once
// Icons in the desktop's notification area. A left click on an icon posts
// its callback message to its window with WM_LBUTTONDOWN as lParam, a right
// click with WM_RBUTTONDOWN, a double click with WM_LBUTTONDBLCLK; wParam is
// the icon's identifier. The icon carries no menu of its own. Main thread
// only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/messages.h"

class TBitmap;

// The record of an icon, in the form whose size is 88.
struct NOTIFYICONDATA {
  std::uint32_t cbSize = 0;
  HWND hWnd = nullptr;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;  // NIF_MESSAGE, NIF_ICON, NIF_TIP, NIF_INFO
  std::uint32_t uCallbackMessage = 0;
  // The picture; pixels of its transparent colour are see-through when it
  // is marked transparent.
  std::shared_ptr<TBitmap> hIcon;
  char szTip[64] = {};  // at most 63 characters and a terminating zero
  // NIF_INFO with NIM_MODIFY: a notice shown for a while beside the icon (a
  // balloon), where the desktop shows such notices; none is kept.
  char szInfo[256] = {};
  char szInfoTitle[64] = {};
  std::uint32_t dwInfoFlags = 0;  // NIIF_*
};

constexpr std::uint32_t NotifyIconDataSize = 88;

// NIM_ADD, NIM_MODIFY or NIM_DELETE for the icon (hWnd, uID) of data. Adding
// an icon that exists already, or changing or deleting one that does not,
// fails. Where the desktop has no notification area now, the add gives false
// but the icon stays added: it appears as soon as a notification area comes
// up, and a delete removes it as usual.
bool Shell_NotifyIconA(std::uint32_t message, NOTIFYICONDATA* data);

// For checks: whether the icon (wnd, id) is added, and its tip.
bool NotifyIconAdded(HWND wnd, std::uint32_t id);
std::string NotifyIconTip(HWND wnd, std::uint32_t id);
// Whether the desktop has a notification area now.
bool NotifyAreaAvailable();
// Whether an icon is added and a notification area shows it now.
bool NotifyIconShown();
// Calls changed whenever a notification area appears or goes, once the
// icons have moved to it (XEmbed trays; a StatusNotifierItem host is looked
// for once, when the first icon is made).
void WatchNotifyArea(std::function<void()> changed);

// Gives every window of the application this icon (window lists, task
// switchers).
void SetApplicationWindowIcon(const TBitmap& icon);
